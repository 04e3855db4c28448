import { ReactNodeViewRenderer, type ReactNodeViewProps } from "@tiptap/react";
import { inlineAtom } from "../editor/richtext/inlineNodes";
import { MentionChip, mentionLook, type MentionLook } from "../editor/richtext/MentionChip";
import { buildNavigationTarget, useNavigation } from "../frame/navigation";
import type { WikiPage } from "./model";
import { useWikiPage } from "./queries";
import "./wikiMention.css";

const PAGE_ICON = "\u{1F4C4}";

/** `page` is undefined while it loads and null once it is known to be gone. */
export function wikiMentionLook(
  attrs: { title: unknown },
  page: WikiPage | null | undefined,
): MentionLook {
  const stored = typeof attrs.title === "string" ? attrs.title : "";
  return mentionLook("wiki-mention", page?.title || stored || "Untitled", page === null);
}

export function WikiMentionView({ node }: ReactNodeViewProps) {
  const attrs = node.attrs as { id: string | null; title: unknown };
  const page = useWikiPage(attrs.id);
  const navigateTo = useNavigation((s) => s.navigateTo);
  const look = wikiMentionLook(attrs, page.data);
  const open = () => {
    if (!page.data) return;
    const target = buildNavigationTarget(page.data.projectId, "wiki", "page", page.data.id);
    if (target) navigateTo(target);
  };
  return (
    <MentionChip
      look={look}
      marker="data-wiki-mention"
      goneText="This page no longer exists"
      onOpen={open}
    >
      {PAGE_ICON} {look.label}
    </MentionChip>
  );
}

export const wikiMention = inlineAtom({
  name: "wikiMention",
  marker: "data-wiki-mention",
  className: "wiki-mention",
  attrs: [
    { name: "id", html: "data-id", default: null },
    { name: "title", html: "data-title", default: "Page" },
  ],
  label: (a) => `${PAGE_ICON} ${String(a.title)}`,
}).extend({
  addNodeView() {
    return ReactNodeViewRenderer(WikiMentionView);
  },
});
