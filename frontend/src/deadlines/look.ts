import { daysFromToday, deadlineStatus, dueLabel, parseDay, shortDate } from "../frame/dates";
import { deadlineCardModifiers, formatReminderTime, isReminderDue } from "./buckets";
import type { Deadline, Reminder } from "./model";

// What a deadline or reminder mention shows, from its stored attributes and the record when the
// lists know it. While a list is still loading a mention counts as live, so that it does not
// flash as deleted on every start.

export const CALENDAR = "\u{1F4C5}";
export const BELL = "\u{1F514}";
export const CHECK_MARK = "\u2705";
export const MIDDLE_DOT = "\u00b7";

export interface DeadlineMentionAttrs {
  id: string | null;
  name: string;
  date: string;
}

export interface DeadlineMentionLook {
  className: string;
  title: string;
  name: string;
  date: string;
  badge: string;
  orphaned: boolean;
}

function badgeFor(date: string, now: Date): string {
  const days = daysFromToday(date, now);
  return Number.isNaN(days) ? "" : dueLabel(days);
}

export function deadlineMentionLook(
  attrs: DeadlineMentionAttrs,
  deadlines: readonly Deadline[] | undefined,
  deadlineDays: number | undefined,
  now: Date,
): DeadlineMentionLook {
  const stored = deadlines?.find((d) => d.id === attrs.id);
  const orphaned = deadlines !== undefined && stored === undefined;
  const name = stored?.name ?? attrs.name;
  const date = stored?.date ?? attrs.date;
  const done = stored?.done ?? false;
  const state = deadlineStatus({ date, done }, deadlineDays, now);
  const classes = ["deadline-card"];
  const modifier = deadlineCardModifiers[state];
  if (modifier) classes.push(modifier);
  if (orphaned) classes.push("mention--orphaned");
  return {
    className: classes.join(" "),
    title: `Deadline: ${name}${orphaned ? " (deleted)" : ""}`,
    name,
    date: Number.isNaN(parseDay(date).getTime()) ? date : shortDate(date),
    badge: done ? "Done" : badgeFor(date, now),
    orphaned,
  };
}

export interface ReminderMentionAttrs {
  id: string | null;
  message: string;
  triggerAt: string;
  dismissed: boolean;
}

export interface ReminderMentionLook {
  className: string;
  title: string;
  icon: string;
  message: string;
  time: string;
  orphaned: boolean;
}

/** `stored` is undefined while the reminder loads and null once it is known to be gone. */
export function reminderMentionLook(
  attrs: ReminderMentionAttrs,
  stored: Reminder | null | undefined,
  now: Date,
): ReminderMentionLook {
  const orphaned = stored === null;
  const message = stored?.message ?? attrs.message;
  const triggerAt = stored?.triggerAt ?? attrs.triggerAt;
  const dismissed = stored?.dismissed ?? attrs.dismissed === true;
  const classes = ["reminder-card"];
  if (dismissed) classes.push("reminder-card--dismissed");
  if (isReminderDue({ triggerAt, dismissed }, now)) classes.push("reminder-card--due");
  if (orphaned) classes.push("mention--orphaned");
  return {
    className: classes.join(" "),
    title: `Reminder: ${message}${orphaned ? " (deleted)" : ""}`,
    icon: dismissed ? CHECK_MARK : BELL,
    message: message || "Reminder",
    time: triggerAt ? formatReminderTime(triggerAt) : "",
    orphaned,
  };
}
