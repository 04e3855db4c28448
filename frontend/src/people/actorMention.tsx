import { useCallback, useState, type MouseEvent } from "react";
import { NodeViewWrapper, ReactNodeViewRenderer, type ReactNodeViewProps } from "@tiptap/react";
import { actorMention as storedActorMention } from "../editor/richtext/inlineNodes";
import { buildNavigationTarget, useNavigation } from "../frame/navigation";
import { TransientLabel } from "../frame/shared/TransientLabel";
import type { Actor } from "./model";
import { useActor } from "./queries";
import "./actorMention.css";

const PERSON_ICON = "\u{1F464}";

const text = (value: unknown): string => (typeof value === "string" ? value : "");

export interface ActorMentionLook {
  label: string;
  className: string;
  title: string;
  orphaned: boolean;
}

/** `actor` is undefined while it loads and null once it is known to be gone. */
export function actorMentionLook(
  attrs: { name?: unknown; lastName?: unknown },
  actor: Actor | null | undefined,
): ActorMentionLook {
  const orphaned = actor === null;
  const source = actor ?? { name: text(attrs.name), lastName: text(attrs.lastName) };
  const label = `${source.name} ${source.lastName}`.trim();
  return {
    label,
    className: orphaned ? "actor-mention mention--orphaned" : "actor-mention",
    title: orphaned ? `${label} (deleted)` : label,
    orphaned,
  };
}

export function ActorMentionView({ node }: ReactNodeViewProps) {
  const attrs = node.attrs as { id: string | null; name: unknown; lastName: unknown };
  const actor = useActor(attrs.id);
  const navigateTo = useNavigation((s) => s.navigateTo);
  const [notice, setNotice] = useState<{ x: number; y: number } | null>(null);
  const closeNotice = useCallback(() => setNotice(null), []);
  const look = actorMentionLook(attrs, actor.data);

  const click = (event: MouseEvent) => {
    event.preventDefault();
    if (look.orphaned) {
      setNotice({ x: event.clientX, y: event.clientY });
      return;
    }
    if (!actor.data) return;
    const target = buildNavigationTarget(actor.data.projectId, "actors", "page", actor.data.id);
    if (target) navigateTo(target);
  };

  return (
    <NodeViewWrapper
      as="span"
      className={look.className}
      title={look.title}
      onClick={click}
      data-actor-mention=""
    >
      {PERSON_ICON} {look.label}
      {notice && (
        // The label is portalled, but its clicks still bubble through this span in React.
        <span onClick={(event) => event.stopPropagation()}>
          <TransientLabel
            x={notice.x}
            y={notice.y}
            label="This actor no longer exists"
            onClose={closeNotice}
          />
        </span>
      )}
    </NodeViewWrapper>
  );
}

/** The stored node with a live view of the person it names. */
export const actorMention = storedActorMention.extend({
  addNodeView() {
    return ReactNodeViewRenderer(ActorMentionView);
  },
});
