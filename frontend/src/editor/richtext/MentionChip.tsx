import { useCallback, useState, type MouseEvent, type ReactNode } from "react";
import { NodeViewWrapper } from "@tiptap/react";
import { TransientLabel } from "../../frame/shared/TransientLabel";

export interface MentionLook {
  label: string;
  className: string;
  title: string;
  orphaned: boolean;
}

/** The look of a mention chip of class `base`: an orphaned one is marked and says it is deleted. */
export function mentionLook(base: string, label: string, orphaned: boolean): MentionLook {
  return {
    label,
    className: orphaned ? `${base} mention--orphaned` : base,
    title: orphaned ? `${label} (deleted)` : label,
    orphaned,
  };
}

// Portalled pieces still bubble their clicks through the mention in React: stop them there.
export function Detached({ children }: { children: ReactNode }) {
  return <span onClick={(event) => event.stopPropagation()}>{children}</span>;
}

/**
 * The live view of a mention node. A click on a mention whose record is gone shows `goneText`
 * for a moment where the pointer is; on any other it calls `onOpen` with the pointer's place.
 * `marker` is the node's marking attribute (`data-…-mention`).
 */
export function MentionChip({
  look,
  marker,
  goneText,
  onOpen,
  children,
}: {
  look: Pick<MentionLook, "className" | "title" | "orphaned">;
  marker: string;
  goneText: string;
  onOpen: (at: { x: number; y: number }) => void;
  children: ReactNode;
}) {
  const [notice, setNotice] = useState<{ x: number; y: number } | null>(null);
  const closeNotice = useCallback(() => setNotice(null), []);
  const click = (event: MouseEvent) => {
    event.preventDefault();
    const at = { x: event.clientX, y: event.clientY };
    if (look.orphaned) setNotice(at);
    else onOpen(at);
  };
  return (
    <NodeViewWrapper
      as="span"
      className={look.className}
      title={look.title}
      onClick={click}
      {...{ [marker]: "" }}
    >
      {children}
      {notice && (
        <Detached>
          <TransientLabel x={notice.x} y={notice.y} label={goneText} onClose={closeNotice} />
        </Detached>
      )}
    </NodeViewWrapper>
  );
}
