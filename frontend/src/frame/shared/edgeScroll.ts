// How a drag scrolls the list it is in when the pointer nears the list's top or bottom edge.

/** The band at the top and bottom of the scrolling list in which a drag scrolls it, in pixels. */
export const EDGE_SCROLL_BAND = 48;
/** The scroll step per frame at the very edge (and beyond it), in pixels. */
export const EDGE_SCROLL_MAX_STEP = 12;

/**
 * How far the list scrolls in one frame for a pointer at `y` over a list whose visible part runs
 * from `top` to `bottom`: nothing outside the bands, more the deeper the pointer is in one, and
 * always whole pixels. (dnd-kit's own auto-scroll steps by fractions of a pixel, which the web view
 * rounds while it paints the unrounded sum: after a long scroll the rows drawn under the pointer
 * were rows above the one it was over, and the drop landed there.)
 */
export function edgeScrollStep(y: number, top: number, bottom: number): number {
  const depth = (into: number) =>
    Math.max(1, Math.round(EDGE_SCROLL_MAX_STEP * Math.min(1, into / EDGE_SCROLL_BAND)));
  if (bottom - top <= 2 * EDGE_SCROLL_BAND) return 0;
  if (y < top + EDGE_SCROLL_BAND) return -depth(top + EDGE_SCROLL_BAND - y);
  if (y > bottom - EDGE_SCROLL_BAND) return depth(y - (bottom - EDGE_SCROLL_BAND));
  return 0;
}

function scrollParent(element: Element | null): HTMLElement | null {
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  return null;
}

/**
 * Scrolls the list's scrolling parent, frame by frame, while a pointer drag that began with
 * `activator` holds the pointer in one of its bands. Answers the function that stops it. A drag
 * from the keyboard does not scroll here: dnd-kit's keyboard sensor keeps the row in view itself.
 */
export function startEdgeScroll(list: Element | null, activator: Event | null): () => void {
  const container = scrollParent(list);
  if (!container || !(activator instanceof MouseEvent)) return () => {};
  let y = activator.clientY;
  const follow = (event: PointerEvent) => {
    y = event.clientY;
  };
  window.addEventListener("pointermove", follow, true);
  let frame = requestAnimationFrame(function scroll() {
    const box = container.getBoundingClientRect();
    const step = edgeScrollStep(y, box.top, box.bottom);
    if (step !== 0) container.scrollTop += step;
    frame = requestAnimationFrame(scroll);
  });
  return () => {
    cancelAnimationFrame(frame);
    window.removeEventListener("pointermove", follow, true);
  };
}
