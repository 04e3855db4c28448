// The facts a task row shows beside its title.

import { daysFromToday, shortDate, shortWeekday } from "../frame/dates";
import {
  resolveTaskStatus,
  statusTone,
  type StatusModel,
  type StatusTone,
  type TaskModel,
} from "./model";

export interface DeadlineLike {
  id: string;
  name: string;
  date: string;
  done: boolean;
}

export interface NamedRecord {
  id: string;
  name: string;
}

export function dayLabel(day: string, now: Date = new Date()): string {
  const days = daysFromToday(day, now);
  if (days === 0) return "Today";
  if (days === 1) return "Tomorrow";
  if (days === -1) return "Yesterday";
  if (days >= 2 && days <= 6) return shortWeekday(day);
  return shortDate(day);
}

export type LookupKind = "project" | "group" | "deadline";

const UNSET: Record<LookupKind, string> = {
  project: "No project",
  group: "No group",
  deadline: "No deadline",
};
const MISSING: Record<LookupKind, string> = {
  project: "Unknown project",
  group: "Deleted group",
  deadline: "Deleted deadline",
};

// `records` is undefined while its list is still loading.
export function lookupLabel(
  id: string | null | undefined,
  kind: LookupKind,
  records: readonly NamedRecord[] | undefined,
): string {
  if (!id) return UNSET[kind];
  if (records === undefined) return "\u2026";
  return records.find((r) => r.id === id)?.name ?? MISSING[kind];
}

export interface TaskFacts {
  tone: StatusTone;
  customLabel?: string;
  due?: { label: string; overdue: boolean };
  project?: { name: string; colorKey: string | null; known: boolean };
  checklist?: { done: number; total: number; complete: boolean };
  blocked?: number;
}

export interface MetaInputs {
  statuses: readonly StatusModel[];
  deadlines: readonly DeadlineLike[] | undefined;
  projects: readonly NamedRecord[] | undefined;
  personal: boolean;
  byId: ReadonlyMap<string, TaskModel>;
  now: Date;
}

interface DeadlineFacts {
  label: string;
  pastDue: boolean;
  done: boolean;
}

// Labels are formatted once per deadline, not once per task: the locale's date
// formatting is by far the dearest step of a row.
interface Lookups {
  deadlines: Map<string, DeadlineFacts>;
  projects: Map<string, string> | undefined;
}

function lookupsOf(inputs: MetaInputs): Lookups {
  const deadlines = new Map<string, DeadlineFacts>();
  for (const d of inputs.deadlines ?? []) {
    if (deadlines.has(d.id)) continue;
    deadlines.set(d.id, {
      label: dayLabel(d.date, inputs.now),
      pastDue: daysFromToday(d.date, inputs.now) < 0,
      done: d.done,
    });
  }
  const projects = inputs.projects && new Map(inputs.projects.map((p) => [p.id, p.name] as const));
  return { deadlines, projects };
}

function factsOf(task: TaskModel, inputs: MetaInputs, lookups: Lookups): TaskFacts {
  const status = resolveTaskStatus(task, inputs.statuses);
  const facts: TaskFacts = { tone: statusTone(status, task.doneAt !== null) };
  if (!status.builtin) facts.customLabel = status.label;

  const deadline = task.deadlineId ? lookups.deadlines.get(task.deadlineId) : undefined;
  if (deadline) {
    facts.due = {
      label: deadline.label,
      overdue: task.doneAt === null && !deadline.done && deadline.pastDue,
    };
  }

  if (inputs.personal) {
    const known = task.projectId !== "" && lookups.projects?.has(task.projectId) === true;
    facts.project = {
      name: !task.projectId
        ? lookupLabel(null, "project", inputs.projects)
        : lookups.projects === undefined
          ? "\u2026"
          : (lookups.projects.get(task.projectId) ?? "Unknown project"),
      colorKey: known ? task.projectId : null,
      known,
    };
  }

  if (task.checklist.length > 0) {
    const done = task.checklist.filter((i) => i.done).length;
    facts.checklist = {
      done,
      total: task.checklist.length,
      complete: done === task.checklist.length,
    };
  }

  const blocked = task.dependsOn.filter((id) => {
    const blocker = inputs.byId.get(id);
    return blocker !== undefined && blocker.doneAt === null;
  }).length;
  if (blocked > 0) facts.blocked = blocked;
  return facts;
}

export function taskMeta(task: TaskModel, inputs: MetaInputs): TaskFacts {
  return factsOf(task, inputs, lookupsOf(inputs));
}

/** The facts of a task by its id, as the rows ask for them. */
export type TaskFactsLookup = Pick<ReadonlyMap<string, TaskFacts>, "get">;

// A long list draws only the rows near the view: their facts are worked out when a row first asks
// for them and kept while the lists they come from stay the same.
export function lazyTaskMeta(
  inputs: Omit<MetaInputs, "byId">,
  all: readonly TaskModel[],
): TaskFactsLookup {
  let full: MetaInputs | undefined;
  let lookups: Lookups | undefined;
  const facts = new Map<string, TaskFacts>();
  return {
    get(id: string) {
      const known = facts.get(id);
      if (known) return known;
      full ??= { ...inputs, byId: new Map(all.map((t) => [t.id, t])) };
      const task = full.byId.get(id);
      if (!task) return undefined;
      lookups ??= lookupsOf(full);
      const made = factsOf(task, full, lookups);
      facts.set(id, made);
      return made;
    },
  };
}

export function taskMetaMap(
  tasks: readonly TaskModel[],
  inputs: Omit<MetaInputs, "byId">,
  all: readonly TaskModel[],
) {
  const full: MetaInputs = { ...inputs, byId: new Map(all.map((t) => [t.id, t])) };
  const lookups = lookupsOf(full);
  const facts = new Map<string, TaskFacts>();
  for (const task of tasks) facts.set(task.id, factsOf(task, full, lookups));
  return facts;
}
