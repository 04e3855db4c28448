// Task figures that other screens show: a deadline chip, a project's counts,
// and the next deadline that is still open.

import { daysFromToday, deadlineToneClass, dueBucket, dueLabel } from "../frame/dates";
import type { TaskModel } from "./model";

export interface DatedDeadline {
  id: string;
  date: string;
  done: boolean;
}

export interface DeadlineChip<D extends DatedDeadline> {
  deadline: D;
  tone: string;
  label: string;
}

export function taskDeadlineChip<D extends DatedDeadline>(
  owner: { deadlineId: string | null | undefined },
  deadlines: readonly D[],
  now: Date,
  windowDays: number | null | undefined,
): DeadlineChip<D> | null {
  if (!owner.deadlineId) return null;
  const deadline = deadlines.find((d) => d.id === owner.deadlineId);
  if (!deadline) return null;
  return {
    deadline,
    tone: deadlineToneClass(deadline, windowDays, now),
    label: deadline.done ? "Done" : dueLabel(daysFromToday(deadline.date, now)),
  };
}

export function projectTaskCounts(
  tasks: readonly TaskModel[],
  deadlines: readonly DatedDeadline[],
  windowDays: number,
  now: Date,
): { open: number; done: number; dueSoon: number } {
  const byId = new Map(deadlines.map((d) => [d.id, d]));
  let open = 0;
  let dueSoon = 0;
  for (const task of tasks) {
    if (task.doneAt) continue;
    open++;
    const deadline = task.deadlineId ? byId.get(task.deadlineId) : undefined;
    if (deadline && !deadline.done && dueBucket(deadline.date, windowDays, now) === "soon")
      dueSoon++;
  }
  return { open, done: tasks.length - open, dueSoon };
}

// On equal days the one earlier in the list wins.
export function nextDeadline<D extends DatedDeadline>(
  deadlines: readonly D[],
  now: Date,
): D | null {
  let best: D | null = null;
  let bestDays = Infinity;
  for (const deadline of deadlines) {
    if (deadline.done) continue;
    const days = daysFromToday(deadline.date, now);
    if (days < bestDays) {
      best = deadline;
      bestDays = days;
    }
  }
  return best;
}
