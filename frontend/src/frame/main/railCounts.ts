import type { SectionId } from "../navigation";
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

/** A count worth drawing: only positive ones are. */
export function shownCount(count: number | undefined): number | undefined {
  return count !== undefined && count > 0 ? count : undefined;
}

/**
 * What a feature counts for its entry in the rail, each a hook called on every render: outside any
 * project, and in the open project (none open: null). A section without one shows the length of
 * its list in the project.
 */
export interface RailCount {
  usePersonal?(): number | undefined;
  useProject?(projectId: string | null): number | undefined;
}

export const railCounts = new Registry<RailCount>("The rail count");

export function registerRailCount(section: SectionId, count: RailCount): void {
  railCounts.add(section, count);
}
