// What the memoised rows and cards compare their props by.
import type { TaskFacts } from "./taskMeta";

/** The handle's props (the drag library's attributes and listeners) are a new object each time. */
export function sameEntries(a: object, b: object): boolean {
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  const keys = Object.keys(x);
  return keys.length === Object.keys(y).length && keys.every((k) => x[k] === y[k]);
}

// Facts are worked out afresh whenever the task list changes; equal facts draw the same row or card.
export function sameFacts(a: TaskFacts, b: TaskFacts): boolean {
  return (
    a === b ||
    (a.tone === b.tone &&
      a.customLabel === b.customLabel &&
      a.blocked === b.blocked &&
      a.due?.label === b.due?.label &&
      a.due?.overdue === b.due?.overdue &&
      a.project?.name === b.project?.name &&
      a.project?.colorKey === b.project?.colorKey &&
      a.project?.known === b.project?.known &&
      a.checklist?.done === b.checklist?.done &&
      a.checklist?.total === b.checklist?.total &&
      a.checklist?.complete === b.checklist?.complete)
  );
}
