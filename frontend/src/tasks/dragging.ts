// How a drag of task rows behaves beyond dnd-kit's defaults: what it says to a screen reader, and
// how near the edge of the scrolling list it starts to scroll and how fast.

import type { Announcements, UniqueIdentifier } from "@dnd-kit/core";

export const DRAG_INSTRUCTIONS =
  "To pick up a task, press Space or Enter. Use the arrow keys to move it, Space or Enter to drop it in its new place, or Escape to cancel.";

/** What a drag announces, naming the tasks by their titles (never by their ids). */
export function dragAnnouncements(
  titleOf: (id: UniqueIdentifier) => string | undefined,
): Announcements {
  const name = (id: UniqueIdentifier) => titleOf(id) ?? "the task";
  return {
    onDragStart: ({ active }) => `Picked up ${name(active.id)}.`,
    onDragOver: ({ active, over }) => {
      if (!over) return `${name(active.id)} is no longer over a task.`;
      // Over its own place, where every drag begins: nothing to add to "Picked up".
      if (over.id === active.id) return undefined;
      return `${name(active.id)} is over ${name(over.id)}.`;
    },
    onDragEnd: ({ active, over }) =>
      over
        ? `${name(active.id)} was dropped over ${name(over.id)}.`
        : `${name(active.id)} was dropped.`,
    onDragCancel: ({ active }) =>
      `Dragging was cancelled. ${name(active.id)} went back to its place.`,
  };
}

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
