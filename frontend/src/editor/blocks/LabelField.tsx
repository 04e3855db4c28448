import { useState, type KeyboardEvent } from "react";
import { useSaveTracker } from "../../frame/data";

// The one-line text input of the simple blocks: typing marks it unsaved, Enter and leaving the
// field save the trimmed text, Escape leaves without saving.
export function LabelField({
  initial,
  placeholder,
  className,
  onType,
  onSave,
  onLeave,
}: {
  initial: string;
  placeholder: string;
  className?: string;
  onType?: (text: string) => void;
  onSave: (text: string) => void;
  onLeave: () => void;
}) {
  const [text, setText] = useState(initial);
  const marker = useSaveTracker();
  const [done, setDone] = useState(false);

  const finish = (save: boolean) => {
    if (done) return;
    setDone(true);
    marker.saved();
    if (save) onSave(text.trim());
    onLeave();
  };

  const keyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      finish(true);
    } else if (event.key === "Escape") {
      event.preventDefault();
      finish(false);
    }
  };

  return (
    <input
      autoFocus
      dir="auto"
      value={text}
      placeholder={placeholder}
      className={`min-w-0 flex-1 rounded border border-neutral-700 bg-neutral-900 px-2 py-0.5 text-sm text-neutral-100 outline-none focus:border-neutral-500 ${className ?? ""}`}
      onChange={(event) => {
        setText(event.target.value);
        onType?.(event.target.value);
        marker.changed();
      }}
      onKeyDown={keyDown}
      onBlur={() => finish(true)}
    />
  );
}
