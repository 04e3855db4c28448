// How a drag of task rows behaves beyond dnd-kit's defaults: what it says to a screen reader, and
// how near the edge of the scrolling list it starts to scroll and how fast (shared with the
// editor's blocks).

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

export {
  EDGE_SCROLL_BAND,
  EDGE_SCROLL_MAX_STEP,
  edgeScrollStep,
  startEdgeScroll,
} from "../frame/shared/edgeScroll";
