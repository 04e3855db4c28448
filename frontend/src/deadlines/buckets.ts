import type { DeadlineStatus, DueBucket } from "../frame/dates";

// Reminders sort into overdue (their time has come), due (within the reminder window) and
// upcoming; the screens colour them as the deadline buckets.

export type ReminderBucket = "overdue" | "due" | "upcoming";

const MS_PER_DAY = 86_400_000;

export function reminderBucket(
  reminder: { triggerAt: string },
  windowMs: number,
  now: Date,
): ReminderBucket {
  const at = new Date(reminder.triggerAt).getTime();
  if (at <= now.getTime()) return "overdue";
  if (at <= now.getTime() + windowMs) return "due";
  return "upcoming";
}

export function isActiveReminder(reminder: { dismissed: boolean }): boolean {
  return !reminder.dismissed;
}

/** Active reminders by bucket, each list in the given order; until the window is known nothing is due. */
export function bucketReminders<R extends { triggerAt: string; dismissed: boolean }>(
  reminders: readonly R[],
  windowDays: number | undefined,
  now: Date,
): Record<ReminderBucket, R[]> {
  const windowMs = (windowDays ?? 0) * MS_PER_DAY;
  const buckets: Record<ReminderBucket, R[]> = { overdue: [], due: [], upcoming: [] };
  for (const reminder of reminders) {
    if (isActiveReminder(reminder)) buckets[reminderBucket(reminder, windowMs, now)].push(reminder);
  }
  return buckets;
}

/** The reminder's time has come and it was not dismissed. */
export function isReminderDue(
  reminder: { triggerAt: string; dismissed: boolean },
  now: Date,
): boolean {
  return isActiveReminder(reminder) && reminderBucket(reminder, 0, now) === "overdue";
}

export const reminderBucketTones: Readonly<Record<ReminderBucket, DueBucket>> = {
  overdue: "overdue",
  due: "soon",
  upcoming: "later",
};

export const deadlineCardModifiers: Readonly<Record<DeadlineStatus, string | null>> = {
  overdue: "deadline-card--overdue",
  soon: "deadline-card--soon",
  later: null,
  done: "deadline-card--done",
};

/** The instant in the user's locale: short month, day, two-digit hour and minute. */
export function formatReminderTime(text: string): string {
  return new Date(text).toLocaleString(undefined, {
    month: "short",
    day: "numeric",
    hour: "2-digit",
    minute: "2-digit",
  });
}

const pad = (value: number, width = 2) => String(value).padStart(width, "0");

/** The value of a date-time input for the date's local time, to the minute. */
export function toLocalDateTimeInput(date: Date): string {
  return (
    `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}` +
    `T${pad(date.getHours())}:${pad(date.getMinutes())}`
  );
}
