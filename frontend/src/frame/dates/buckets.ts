import { daysFromToday, isOverdue } from "./days";

export const DUE_BUCKETS = ["overdue", "soon", "later"] as const;
export type DueBucket = (typeof DUE_BUCKETS)[number];
export type DeadlineStatus = DueBucket | "done";

export const BUCKET_TONES: Readonly<
  Record<DueBucket, { bar: string; chip: string; text: string }>
> = {
  overdue: { bar: "bg-red-400", chip: "bg-red-950/50 text-red-400", text: "text-red-400" },
  soon: { bar: "bg-amber-400", chip: "bg-amber-950/50 text-amber-400", text: "text-amber-400" },
  later: {
    bar: "bg-neutral-600",
    chip: "bg-neutral-800 text-neutral-400",
    text: "text-neutral-400",
  },
};

export const DONE_TONE = "text-neutral-500";

/** Overdue before today; soon from today through `windowDays` ahead; later after that. */
export function dueBucket(text: string, windowDays: number, now: Date = new Date()): DueBucket {
  if (isOverdue(text, now)) return "overdue";
  if (daysFromToday(text, now) <= windowDays) return "soon";
  return "later";
}

/** A deadline's status; "later" for an open one while the window is not loaded yet. */
export function deadlineStatus(
  deadline: { date: string; done: boolean },
  windowDays: number | null | undefined,
  now: Date = new Date(),
): DeadlineStatus {
  if (deadline.done) return "done";
  if (isOverdue(deadline.date, now)) return "overdue";
  if (windowDays === undefined || windowDays === null) return "later";
  return dueBucket(deadline.date, windowDays, now);
}

export function deadlineToneClass(
  deadline: { date: string; done: boolean },
  windowDays: number | null | undefined,
  now: Date = new Date(),
): string {
  const status = deadlineStatus(deadline, windowDays, now);
  return status === "done" ? DONE_TONE : BUCKET_TONES[status].text;
}
