// The figures of a project's home page: what was edited last, when anything last changed, and
// the open tasks whose deadlines come first.

import { daysFromToday } from "../frame/dates";
import type { DatedDeadline } from "../tasks/computations";
import {
  resolveTaskStatus,
  statusTone,
  type StatusModel,
  type StatusTone,
  type TaskModel,
} from "../tasks/model";

export const UP_NEXT_LIMIT = 5;

export type EditedSection = "wiki" | "meetings" | "topics";

export const editedSectionLabels: Record<EditedSection, string> = {
  wiki: "Wiki",
  meetings: "Meetings",
  topics: "Topics",
};

export interface EditedEntry {
  section: EditedSection;
  id: string;
  title: string;
  updatedAt: string;
}

const instant = (text: string) => {
  const value = new Date(text).getTime();
  return Number.isNaN(value) ? -Infinity : value;
};

// The first of the latest wins a tie.
function latest<T>(items: readonly T[], at: (item: T) => string): T | null {
  let best: T | null = null;
  let bestAt = -Infinity;
  for (const item of items) {
    const value = instant(at(item));
    if (best === null || value > bestAt) {
      best = item;
      bestAt = value;
    }
  }
  return best;
}

export function lastEdited(
  pages: readonly { id: string; title: string; updatedAt: string }[],
  meetings: readonly { id: string; title: string; updatedAt: string }[],
  topics: readonly { id: string; name: string; updatedAt: string }[],
): EditedEntry | null {
  const entries: EditedEntry[] = [
    ...pages.map((p) => ({
      section: "wiki" as const,
      id: p.id,
      title: p.title,
      updatedAt: p.updatedAt,
    })),
    ...meetings.map((m) => ({
      section: "meetings" as const,
      id: m.id,
      title: m.title,
      updatedAt: m.updatedAt,
    })),
    ...topics.map((t) => ({
      section: "topics" as const,
      id: t.id,
      title: t.name,
      updatedAt: t.updatedAt,
    })),
  ];
  return latest(entries, (e) => e.updatedAt);
}

/** The latest change to the project itself, its pages, meetings, topics and actors. */
export function lastActivity(
  project: { updatedAt: string },
  ...lists: readonly (readonly { updatedAt: string }[])[]
): string {
  return latest([project, ...lists.flat()], (r) => r.updatedAt)!.updatedAt;
}

export interface UpNextEntry<D extends DatedDeadline> {
  task: TaskModel;
  deadline: D;
  tone: StatusTone;
}

export function upNextTasks<D extends DatedDeadline>(
  tasks: readonly TaskModel[],
  deadlines: readonly D[],
  statuses: readonly StatusModel[],
  now: Date,
  limit = UP_NEXT_LIMIT,
): UpNextEntry<D>[] {
  const byId = new Map(deadlines.map((d) => [d.id, d]));
  const due: { entry: UpNextEntry<D>; days: number }[] = [];
  for (const task of tasks) {
    if (task.doneAt) continue;
    const deadline = task.deadlineId ? byId.get(task.deadlineId) : undefined;
    if (!deadline || deadline.done) continue;
    due.push({
      entry: { task, deadline, tone: statusTone(resolveTaskStatus(task, statuses), false) },
      days: daysFromToday(deadline.date, now),
    });
  }
  // A stable sort keeps the all-tasks list's order for equal days.
  due.sort((a, b) => a.days - b.days);
  return due.slice(0, limit).map((d) => d.entry);
}

/** "1 person", "{n} people". */
export function peopleText(n: number): string {
  return n === 1 ? "1 person" : `${n} people`;
}
