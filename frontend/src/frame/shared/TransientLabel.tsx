import { useEffect } from "react";
import { createPortal } from "react-dom";

export const TRANSIENT_LABEL_MS = 2000;

export function TransientLabel({
  x,
  y,
  label,
  onClose,
}: {
  x: number;
  y: number;
  label: string;
  onClose: () => void;
}) {
  useEffect(() => {
    const timer = setTimeout(onClose, TRANSIENT_LABEL_MS);
    return () => clearTimeout(timer);
  }, [onClose]);

  return createPortal(
    <div className="fixed inset-0 z-[200]" onClick={onClose} data-testid="transient-label-layer">
      <div
        role="status"
        className="absolute rounded-md border border-neutral-700 bg-raised px-2 py-1 text-xs text-neutral-200 shadow-lg"
        style={{ left: x, top: y + 6 }}
      >
        {label}
      </div>
    </div>,
    document.body,
  );
}
