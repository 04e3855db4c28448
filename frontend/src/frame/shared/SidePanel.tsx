import type { CSSProperties, ReactNode } from "react";
import { X } from "lucide-react";
import { joinClasses } from "./classes";
import { startColumnDrag } from "./columnDrag";

export type SidePanelSurface = "raised" | "shell";

const SURFACES: Record<SidePanelSurface, string> = {
  raised: "bg-raised shadow-lg",
  shell: "bg-shell",
};

export interface SidePanelProps {
  icon?: ReactNode;
  title: ReactNode;
  actions?: ReactNode;
  onClose: () => void;
  children?: ReactNode;
  footer?: ReactNode;
  width: number;
  minWidth: number;
  maxWidth: number;
  onWidth: (width: number) => void;
  onResized?: (width: number) => void;
  surface?: SidePanelSurface;
  className?: string;
}

// A pane docked on the right of its screen: its left edge resizes it, its header names it and
// closes it.
export function SidePanel({
  icon,
  title,
  actions,
  onClose,
  children,
  footer,
  width,
  minWidth,
  maxWidth,
  onWidth,
  onResized,
  surface = "raised",
  className,
}: SidePanelProps) {
  const style: CSSProperties = { width };
  return (
    <aside
      className={joinClasses(
        "relative flex h-full min-h-0 flex-col border-l border-neutral-700",
        SURFACES[surface],
        className,
      )}
      style={style}
    >
      <div
        role="separator"
        aria-orientation="vertical"
        aria-label="Resize"
        data-testid="side-panel-resize"
        className="absolute inset-y-0 left-0 z-10 w-1.5 -translate-x-1/2 cursor-col-resize hover:bg-brand/40"
        onMouseDown={(event) => {
          if (event.button !== 0) return;
          startColumnDrag(event, {
            edge: "left",
            width,
            min: minWidth,
            max: maxWidth,
            onWidth,
            onDone: onResized,
          });
        }}
      />
      <header className="flex shrink-0 items-center gap-3 border-b border-neutral-700 px-4 py-3">
        {icon !== undefined && icon !== null && (
          <span className="flex h-4 w-4 shrink-0 items-center justify-center text-neutral-400 [&>svg]:h-4 [&>svg]:w-4">
            {icon}
          </span>
        )}
        <div className="min-w-0 flex-1">{title}</div>
        {actions}
        <button
          type="button"
          aria-label="Close"
          title="Close"
          className="shrink-0 rounded p-1 text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200"
          onClick={onClose}
        >
          <X className="h-4 w-4" />
        </button>
      </header>
      <div className="min-h-0 flex-1 overflow-hidden">{children}</div>
      {footer}
    </aside>
  );
}
