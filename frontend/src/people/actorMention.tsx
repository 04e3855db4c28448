import { ReactNodeViewRenderer, type ReactNodeViewProps } from "@tiptap/react";
import { actorMention as storedActorMention } from "../editor/richtext/inlineNodes";
import { MentionChip, mentionLook, type MentionLook } from "../editor/richtext/MentionChip";
import { buildNavigationTarget, useNavigation } from "../frame/navigation";
import type { Actor } from "./model";
import { useActor } from "./queries";
import "./actorMention.css";

const PERSON_ICON = "\u{1F464}";

const text = (value: unknown): string => (typeof value === "string" ? value : "");

/** `actor` is undefined while it loads and null once it is known to be gone. */
export function actorMentionLook(
  attrs: { name?: unknown; lastName?: unknown },
  actor: Actor | null | undefined,
): MentionLook {
  const source = actor ?? { name: text(attrs.name), lastName: text(attrs.lastName) };
  return mentionLook("actor-mention", `${source.name} ${source.lastName}`.trim(), actor === null);
}

export function ActorMentionView({ node }: ReactNodeViewProps) {
  const attrs = node.attrs as { id: string | null; name: unknown; lastName: unknown };
  const actor = useActor(attrs.id);
  const navigateTo = useNavigation((s) => s.navigateTo);
  const look = actorMentionLook(attrs, actor.data);
  const open = () => {
    if (!actor.data) return;
    const target = buildNavigationTarget(actor.data.projectId, "actors", "page", actor.data.id);
    if (target) navigateTo(target);
  };
  return (
    <MentionChip
      look={look}
      marker="data-actor-mention"
      goneText="This actor no longer exists"
      onOpen={open}
    >
      {PERSON_ICON} {look.label}
    </MentionChip>
  );
}

/** The stored node with a live view of the person it names. */
export const actorMention = storedActorMention.extend({
  addNodeView() {
    return ReactNodeViewRenderer(ActorMentionView);
  },
});
