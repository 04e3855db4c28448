import type { KeyboardEvent, ReactNode } from "react";
import { LazyMotion, domAnimation, m } from "framer-motion";

/** The keys of every field of a create panel: Enter adds, Escape closes. */
export function quickAddKeys(onAdd: () => void, onClose: () => void) {
  return (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      onAdd();
    } else if (event.key === "Escape") {
      event.preventDefault();
      onClose();
    }
  };
}

/** The "Add ↵" button of a create panel; pressing it leaves the focus in the typed field. */
export function QuickAddButton({ onAdd, disabled }: { onAdd: () => void; disabled: boolean }) {
  return (
    <LazyMotion features={domAnimation}>
      <m.button
        type="button"
        initial={{ opacity: 0, x: 6 }}
        animate={{ opacity: 1, x: 0 }}
        transition={{ duration: 0.1 }}
        disabled={disabled}
        // Enter in the panel's fields adds; the button is for the pointer, so Tab goes from one
        // field to the next and a space typed after Tab never presses it.
        tabIndex={-1}
        onMouseDown={(event) => event.preventDefault()}
        onClick={onAdd}
        className="shrink-0 rounded-md bg-neutral-800 px-2 py-1 text-xs text-neutral-300 hover:bg-neutral-700 disabled:opacity-50"
      >
        Add {"\u21b5"}
      </m.button>
    </LazyMotion>
  );
}

/** Keeps a mouse-down inside a create panel's field from reaching the panel around it. */
export const keepMouseDown = (event: { stopPropagation: () => void }) => event.stopPropagation();

/**
 * The first row of a create panel: the record's icon, the focused field of its name, and "Add ↵"
 * once there is something to add. `onKeyDown` is the panel's `quickAddKeys`.
 */
export function QuickAddRow({
  icon,
  label,
  placeholder,
  value,
  onChange,
  onKeyDown,
  canAdd,
  onAdd,
  busy = false,
  className = "",
}: {
  icon: ReactNode;
  label: string;
  placeholder: string;
  value: string;
  onChange: (value: string) => void;
  onKeyDown: (event: KeyboardEvent) => void;
  canAdd: boolean;
  onAdd: () => void;
  busy?: boolean;
  className?: string;
}) {
  return (
    <div className={`flex items-center gap-3 ${className}`}>
      <span aria-hidden className="flex shrink-0 text-neutral-500 [&>svg]:h-4 [&>svg]:w-4">
        {icon}
      </span>
      <input
        autoFocus
        dir="auto"
        aria-label={label}
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
        className="min-w-0 flex-1 bg-transparent text-sm text-neutral-100 placeholder:text-neutral-500 focus:outline-none"
      />
      {canAdd && <QuickAddButton onAdd={onAdd} disabled={busy} />}
    </div>
  );
}
