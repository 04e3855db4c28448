import { useEffect, useRef, useState, type ReactNode } from "react";
import { SidePanel } from "./SidePanel";
import { readStoredWidth, storeWidth } from "./storedWidth";

export const SIDE_PANE_MIN = 300;
export const SIDE_PANE_MAX = 720;
export const SIDE_PANE_DEFAULT = 380;

const BOUNDS = { min: SIDE_PANE_MIN, max: SIDE_PANE_MAX, fallback: SIDE_PANE_DEFAULT };

export interface SidePaneProps {
  title: ReactNode;
  storageKey: string;
  onClose: () => void;
  children?: ReactNode;
  icon?: ReactNode;
  actions?: ReactNode;
}

function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  // Some engines leave isContentEditable unset; the attribute on the element or an ancestor
  // says the same.
  if (
    target.isContentEditable ||
    target.closest('[contenteditable]:not([contenteditable="false"])')
  )
    return true;
  const tag = target.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT";
}

// The docked pane of a section: its width is remembered per screen, and Escape closes it unless
// the key was meant for something else.
export function SidePane({ title, storageKey, onClose, children, icon, actions }: SidePaneProps) {
  const [width, setWidth] = useState(() => readStoredWidth(storageKey, BOUNDS));
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      if (isEditable(event.target)) return;
      close.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  return (
    <SidePanel
      surface="shell"
      className="shrink-0"
      icon={icon}
      title={title}
      actions={actions}
      onClose={onClose}
      width={width}
      minWidth={SIDE_PANE_MIN}
      maxWidth={SIDE_PANE_MAX}
      onWidth={setWidth}
      onResized={(final) => storeWidth(storageKey, final)}
    >
      <div className="flex h-full min-h-0 flex-col overflow-y-auto">{children}</div>
    </SidePanel>
  );
}
