import { useEffect, useRef, useState } from "react";
import { INLINE_INPUT, joinClasses } from "../frame/shared/classes";

export const rowIndent = (depth: number) => 8 + 12 * depth;

/**
 * A one-line title field that confirms on Enter or when left (with the trimmed text; an empty one
 * cancels) and cancels on Escape. It answers once, however it ends.
 */
export function PageTitleInput({
  initialValue = "",
  placeholder = "Page title…",
  onConfirm,
  onCancel,
  depth = 0,
}: {
  initialValue?: string;
  placeholder?: string;
  onConfirm: (title: string) => void;
  onCancel: () => void;
  depth?: number;
}) {
  const [value, setValue] = useState(initialValue);
  const answered = useRef(false);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);

  const finish = (confirm: boolean) => {
    if (answered.current) return;
    answered.current = true;
    const title = value.trim();
    if (confirm && title !== "") onConfirm(title);
    else onCancel();
  };

  return (
    <div className="py-0.5 pr-2" style={{ paddingLeft: rowIndent(depth) }}>
      <input
        dir="auto"
        ref={input}
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(event) => setValue(event.target.value)}
        onBlur={() => finish(true)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            finish(true);
          } else if (event.key === "Escape") {
            event.preventDefault();
            event.stopPropagation();
            finish(false);
          }
        }}
        className={joinClasses(
          INLINE_INPUT,
          "w-full rounded-md bg-neutral-800 px-2 py-1 ring-1 ring-edge",
        )}
      />
    </div>
  );
}
