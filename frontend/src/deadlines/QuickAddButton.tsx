import { LazyMotion, domAnimation, m } from "framer-motion";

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
