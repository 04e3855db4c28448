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
