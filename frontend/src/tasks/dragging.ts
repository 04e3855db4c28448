// How a drag of task rows behaves beyond dnd-kit's defaults: what it says to a screen reader, and
// how near the edge of the scrolling list it starts to scroll and how fast.

import type { Announcements, AutoScrollOptions, UniqueIdentifier } from "@dnd-kit/core";

export const DRAG_INSTRUCTIONS =
  "To pick up a task, press Space or Enter. Use the arrow keys to move it, Space or Enter to drop it in its new place, or Escape to cancel.";

/** What a drag announces, naming the tasks by their titles (never by their ids). */
export function dragAnnouncements(titleOf: (id: UniqueIdentifier) => string | undefined): Announcements {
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
      over ? `${name(active.id)} was dropped over ${name(over.id)}.` : `${name(active.id)} was dropped.`,
    onDragCancel: ({ active }) => `Dragging was cancelled. ${name(active.id)} went back to its place.`,
  };
}

/** The band at the top and bottom of the scrolling list in which a drag scrolls it, in pixels. */
export const AUTO_SCROLL_BAND = 48;
/** The scroll step at the very edge, in pixels per 5 ms (dnd-kit's default is 10). */
export const AUTO_SCROLL_ACCELERATION = 4;

function scrollParent(element: Element | null): Element | null {
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  return null;
}

/**
 * dnd-kit takes the band as a share of the scrolling area's height; the share is worked out from
 * the list's scrolling parent when a drag starts, so that the band is the same few pixels in a
 * short window and in a tall one.
 */
export function autoScrollNear(list: Element | null | undefined): AutoScrollOptions {
  const height = scrollParent(list ?? null)?.clientHeight ?? 0;
  const share = height > 0 ? Math.min(0.2, AUTO_SCROLL_BAND / height) : 0.2;
  return { threshold: { x: 0, y: share }, acceleration: AUTO_SCROLL_ACCELERATION };
}
