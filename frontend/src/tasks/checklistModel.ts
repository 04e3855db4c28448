// The checklist's progress and where a dropped item goes.

export function checklistProgress(items: readonly { done: boolean }[]): {
  done: number;
  total: number;
  complete: boolean;
} {
  const done = items.filter((i) => i.done).length;
  return { done, total: items.length, complete: items.length > 0 && done === items.length };
}

/** The index of the item dropped on, or null for a drop onto itself or no item. */
export function checklistDropIndex(
  ids: readonly string[],
  draggedId: string,
  targetId: string,
): number | null {
  if (draggedId === targetId) return null;
  const index = ids.indexOf(targetId);
  return index < 0 || !ids.includes(draggedId) ? null : index;
}
