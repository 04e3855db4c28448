export interface ColumnDragOptions {
  edge: "left" | "right";
  width: number;
  min: number;
  max: number;
  onWidth: (width: number) => void;
  onDone?: (width: number) => void;
}

export function clampColumnWidth(width: number, min: number, max: number): number {
  return Math.min(Math.max(width, min), Math.max(min, max));
}

// Follows the pointer over the whole document (not just the divider) so a fast drag that leaves
// the divider keeps resizing until the button is released.
export function startColumnDrag(
  event: { clientX: number; preventDefault: () => void },
  options: ColumnDragOptions,
): void {
  const startX = event.clientX;
  const startWidth = options.width;
  let last = startWidth;
  event.preventDefault();
  const body = document.body;
  const previousCursor = body.style.cursor;
  body.style.cursor = "col-resize";

  const onMove = (move: MouseEvent) => {
    const delta = options.edge === "right" ? move.clientX - startX : startX - move.clientX;
    last = clampColumnWidth(startWidth + delta, options.min, options.max);
    options.onWidth(last);
  };
  const onUp = () => {
    body.style.cursor = previousCursor;
    document.removeEventListener("mousemove", onMove);
    document.removeEventListener("mouseup", onUp);
    options.onDone?.(last);
  };
  document.addEventListener("mousemove", onMove);
  document.addEventListener("mouseup", onUp);
}
