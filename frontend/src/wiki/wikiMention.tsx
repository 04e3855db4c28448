import { useCallback, useState, type MouseEvent } from "react";
import { mergeAttributes, Node } from "@tiptap/core";
import { NodeViewWrapper, ReactNodeViewRenderer, type ReactNodeViewProps } from "@tiptap/react";
import { buildNavigationTarget, useNavigation } from "../frame/navigation";
import { TransientLabel } from "../frame/shared/TransientLabel";
import type { WikiPage } from "./model";
import { useWikiPage } from "./queries";
import "./wikiMention.css";

const PAGE_ICON = "\u{1F4C4}";

export interface WikiMentionLook {
  label: string;
  className: string;
  title: string;
  orphaned: boolean;
}

/** `page` is undefined while it loads and null once it is known to be gone. */
export function wikiMentionLook(
  attrs: { title: unknown },
  page: WikiPage | null | undefined,
): WikiMentionLook {
  const orphaned = page === null;
  const stored = typeof attrs.title === "string" ? attrs.title : "";
  const label = page?.title || stored || "Untitled";
  return {
    label,
    className: orphaned ? "wiki-mention mention--orphaned" : "wiki-mention",
    title: orphaned ? `${label} (deleted)` : label,
    orphaned,
  };
}

export function WikiMentionView({ node }: ReactNodeViewProps) {
  const attrs = node.attrs as { id: string | null; title: unknown };
  const page = useWikiPage(attrs.id);
  const navigateTo = useNavigation((s) => s.navigateTo);
  const [notice, setNotice] = useState<{ x: number; y: number } | null>(null);
  const closeNotice = useCallback(() => setNotice(null), []);
  const look = wikiMentionLook(attrs, page.data);

  const click = (event: MouseEvent) => {
    event.preventDefault();
    if (look.orphaned) {
      setNotice({ x: event.clientX, y: event.clientY });
      return;
    }
    if (!page.data) return;
    const target = buildNavigationTarget(page.data.projectId, "wiki", "page", page.data.id);
    if (target) navigateTo(target);
  };

  return (
    <NodeViewWrapper
      as="span"
      className={look.className}
      title={look.title}
      onClick={click}
      data-wiki-mention=""
    >
      {PAGE_ICON} {look.label}
      {notice && (
        // The label is portalled, but its clicks still bubble through this span in React.
        <span onClick={(event) => event.stopPropagation()}>
          <TransientLabel
            x={notice.x}
            y={notice.y}
            label="This page no longer exists"
            onClose={closeNotice}
          />
        </span>
      )}
    </NodeViewWrapper>
  );
}

export const wikiMention = Node.create({
  name: "wikiMention",
  group: "inline",
  inline: true,
  atom: true,
  selectable: true,

  addAttributes() {
    return {
      id: {
        default: null,
        parseHTML: (element) => element.getAttribute("data-id"),
        renderHTML: (attributes) => ({ "data-id": attributes.id }),
      },
      title: {
        default: "Page",
        parseHTML: (element) => element.getAttribute("data-title") ?? "Page",
        renderHTML: (attributes) => ({ "data-title": attributes.title }),
      },
    };
  },

  parseHTML() {
    return [{ tag: "span[data-wiki-mention]" }];
  },

  renderHTML({ node, HTMLAttributes }) {
    return [
      "span",
      mergeAttributes({ "data-wiki-mention": "", class: "wiki-mention" }, HTMLAttributes),
      `${PAGE_ICON} ${node.attrs.title}`,
    ];
  },

  addNodeView() {
    return ReactNodeViewRenderer(WikiMentionView);
  },
});
