import type { SectionId } from "../navigation";
import { loadedOf, type ReadLike } from "../shared/LoadFailure";
import { Registry } from "../shared/registry";

export const DAY_MS = 86_400_000;

export function openTaskCount(
  tasks: readonly { projectId: string; doneAt?: string | null }[],
  projectId?: string,
): number {
  return tasks.filter(
    (task) => !task.doneAt && (projectId === undefined || task.projectId === projectId),
  ).length;
}

/** Reminders that are overdue or fall due within the reminder window. */
export function dueReminderCount(
  reminders: readonly { dismissed: boolean; triggerAt: string }[],
  reminderDays: number,
  now: number,
): number {
  const horizon = now + reminderDays * DAY_MS;
  return reminders.filter(
    (reminder) => !reminder.dismissed && Date.parse(reminder.triggerAt) <= horizon,
  ).length;
}

/** A rail count: a number, a read that failed (with the core's text), or nothing known yet. */
export type RailCountValue = number | { failed: string } | undefined;

/** A count of what the reads hold once they are all in; a failed read gives its failure, not 0. */
export function countOfReads(
  reads: readonly ReadLike[],
  count: () => number | undefined,
): RailCountValue {
  const loaded = loadedOf(...reads);
  if (loaded.state === "failed") return { failed: loaded.reason };
  return loaded.state === "ready" ? count() : undefined;
}

/** A count worth drawing: only positive ones are, and a failure, which is never drawn as none. */
export function shownCount(count: RailCountValue): number | { failed: string } | undefined {
  if (typeof count === "object") return count;
  return count !== undefined && count > 0 ? count : undefined;
}

/**
 * What a feature counts for its entry in the rail, each a hook called on every render: outside any
 * project, and in the open project (none open: null). A section without one shows the length of
 * its list in the project.
 */
export interface RailCount {
  usePersonal?(): RailCountValue;
  useProject?(projectId: string | null): RailCountValue;
}

export const railCounts = new Registry<RailCount>("The rail count");

export function registerRailCount(section: SectionId, count: RailCount): void {
  railCounts.add(section, count);
}
