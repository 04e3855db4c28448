import { useRef, useState, type KeyboardEvent } from "react";
import { useSaveTracker } from "../frame/data";

export type EditEnd = "enter" | "escape" | "blur";

// One edit of a text in place: typing counts as unsaved until the edit ends, and each edit ends
// once, so the leave that follows Enter or Escape does nothing.
export function InlineTextEdit({
  initial,
  label,
  className,
  escapeCommits = false,
  onEnd,
}: {
  initial: string;
  label: string;
  className: string;
  /** Whether Escape ends the edit like Enter (a group name) or drops it (a title). */
  escapeCommits?: boolean;
  onEnd: (text: string | null, how: EditEnd) => void;
}) {
  const [text, setText] = useState(initial);
  const marker = useSaveTracker();
  const ended = useRef(false);

  const end = (commit: boolean, how: EditEnd) => {
    if (ended.current) return;
    ended.current = true;
    marker.saved();
    onEnd(commit ? text : null, how);
  };

  const keyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      end(true, "enter");
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      end(escapeCommits, "escape");
    }
  };

  return (
    <input
      dir="auto"
      autoFocus
      aria-label={label}
      value={text}
      className={className}
      onChange={(event) => {
        setText(event.target.value);
        marker.changed();
      }}
      onKeyDown={keyDown}
      onBlur={() => end(true, "blur")}
    />
  );
}
