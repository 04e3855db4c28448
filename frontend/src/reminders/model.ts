import { bucketReminders, toLocalDateTimeInput } from "../deadlines/buckets";
import type { ContextType, Reminder } from "../deadlines/model";
import type { NavigationTarget, SectionId } from "../frame/navigation";

export const REMINDER_PAGE_SIZE = 20;

export const REMINDER_FILTERS = ["overdue", "due", "upcoming", "dismissed"] as const;
export type ReminderFilter = (typeof REMINDER_FILTERS)[number];

export const REMINDER_FILTER_LABELS: Readonly<Record<ReminderFilter, string>> = {
  overdue: "Overdue",
  due: "Due",
  upcoming: "Upcoming",
  dismissed: "Dismissed",
};

export const DEFAULT_REMINDER_FILTERS: ReadonlySet<ReminderFilter> = new Set([
  "overdue",
  "due",
  "upcoming",
]);

export const reminderTitle = (reminder: { message: string }) => reminder.message || "No message";

export function reminderProblem({ when }: { when: string }): string | null {
  return when === "" ? "A reminder needs a time." : null;
}

/** "Show 20 more (35 left)" for the cards a group still holds back. */
export function showMoreLabel(remaining: number): string {
  return `Show ${Math.min(REMINDER_PAGE_SIZE, remaining)} more (${remaining} left)`;
}

const byTriggerAt = (a: Reminder, b: Reminder) =>
  new Date(a.triggerAt).getTime() - new Date(b.triggerAt).getTime();

/**
 * The reminders whose message holds the search, in the four groups: the three buckets soonest
 * first (equal instants keep the list's order), the dismissed ones newest first.
 */
export function reminderGroups(
  reminders: readonly Reminder[],
  query: string,
  windowDays: number | undefined,
  now: Date,
): Record<ReminderFilter, Reminder[]> {
  const q = query.toLowerCase();
  const matching = reminders.filter((r) => q === "" || r.message.toLowerCase().includes(q));
  const buckets = bucketReminders(matching, windowDays, now);
  return {
    overdue: buckets.overdue.sort(byTriggerAt),
    due: buckets.due.sort(byTriggerAt),
    upcoming: buckets.upcoming.sort(byTriggerAt),
    dismissed: matching.filter((r) => r.dismissed).sort((a, b) => byTriggerAt(b, a)),
  };
}

/** The heading of the Due group: the window shows once it is known. */
export function dueHeading(windowDays: number | undefined): string {
  return windowDays === undefined ? "Due" : `Due (\u2264${windowDays}d)`;
}

/** "May 4 · 09:00" in the user's locale, with the year when it is not this one. */
export function formatReminderWhen(text: string, now: Date = new Date()): string {
  const at = new Date(text);
  const day = at.toLocaleDateString(undefined, {
    month: "short",
    day: "numeric",
    ...(at.getFullYear() === now.getFullYear() ? {} : { year: "numeric" }),
  });
  const time = at.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
  return `${day} \u00b7 ${time}`;
}

/** A date-time input's local value as the UTC text the core takes. */
export function localInputToInstant(value: string): string {
  return new Date(value).toISOString();
}

/** The time input's first value for a stored reminder. */
export function reminderInputOf(reminder: { triggerAt: string }): string {
  return toLocalDateTimeInput(new Date(reminder.triggerAt));
}

/**
 * The time to send on save: the stored text itself while the input still shows it, so that its
 * offset and fraction stay as they are; only an edited time goes in the input's form.
 */
export function triggerAtForSave(reminder: { triggerAt: string }, when: string): string {
  return when === reminderInputOf(reminder) ? reminder.triggerAt : localInputToInstant(when);
}

type ProjectRule = "reminder" | "reminderOrClose" | "context";

export const SOURCE_ROUTES: Readonly<
  Record<ContextType, { section: SectionId; open: NavigationTarget["open"]; project: ProjectRule }>
> = {
  wiki: { section: "wiki", open: "page", project: "reminder" },
  meeting: { section: "meetings", open: "page", project: "reminder" },
  topic: { section: "topics", open: "page", project: "reminder" },
  task: { section: "tasks", open: "task", project: "reminderOrClose" },
  project: { section: "home", open: "section", project: "context" },
  standup: { section: "standups", open: "section", project: "reminder" },
};

function projectOutcome(
  rule: ProjectRule,
  reminder: Reminder,
  contextId: string,
): Pick<NavigationTarget, "project" | "id"> | null {
  if (rule === "context") return { project: "open", id: contextId };
  if (reminder.projectId) return { project: "open", id: reminder.projectId };
  return rule === "reminderOrClose" ? { project: "close" } : null;
}

/** Where "Go to source" leads, or null when the reminder has no place to go back to. */
export function reminderSourceTarget(reminder: Reminder): NavigationTarget | null {
  const { contextType, contextId } = reminder;
  if (!contextType || !contextId) return null;
  const route = SOURCE_ROUTES[contextType];
  const project = projectOutcome(route.project, reminder, contextId);
  if (project === null) return null;
  if (route.open === "section") return { ...project, section: route.section, open: "section" };
  return { ...project, section: route.section, open: route.open, targetId: contextId };
}
