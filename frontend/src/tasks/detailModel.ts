// What the detail panel derives from a task and the lists beside it: the
// field values, the attribute rows and the choices of the reference menus.

import { shortDate, weekdayDayMonth } from "../frame/dates";
import { priorityLabels, type TaskGroupModel, type TaskModel } from "./model";
import { lookupLabel, type DeadlineLike, type NamedRecord } from "./taskMeta";

export const FIELDS = [
  "due",
  "priority",
  "group",
  "deadline",
  "project",
  "dates",
  "blockers",
  "attributes",
] as const;
export type TaskField = (typeof FIELDS)[number];

export const fieldLabels: Record<TaskField, string> = {
  due: "Due",
  priority: "Priority",
  group: "Group",
  deadline: "Deadline",
  project: "Project",
  dates: "Dates",
  blockers: "Waiting on",
  attributes: "Attributes",
};

export function isFieldSet(task: TaskModel, field: TaskField): boolean {
  switch (field) {
    case "due":
    case "deadline":
      return task.deadlineId !== null;
    case "priority":
      return task.priority !== "none";
    case "group":
      return task.groupId !== null;
    case "project":
      return task.projectId !== "";
    case "dates":
      return task.startedAt !== null || task.doneAt !== null;
    case "blockers":
      return task.dependsOn.length > 0;
    case "attributes":
      return Object.keys(task.attributes).length > 0;
  }
}

/** The lists a field value is looked up in; undefined while a list is loading. */
export interface FieldLookups {
  projects: readonly NamedRecord[] | undefined;
  groups: readonly TaskGroupModel[] | undefined;
  deadlines: readonly DeadlineLike[] | undefined;
  tasks: readonly TaskModel[];
}

export function unfinishedBlockers(task: TaskModel, tasks: readonly TaskModel[]): number {
  const byId = new Map(tasks.map((t) => [t.id, t]));
  return task.dependsOn.filter((id) => {
    const blocker = byId.get(id);
    return blocker !== undefined && blocker.doneAt === null;
  }).length;
}

export function datesText(startedAt: string | null, doneAt: string | null): string {
  if (startedAt && doneAt) return `${shortDate(startedAt)} \u2192 ${shortDate(doneAt)}`;
  if (startedAt) return `since ${shortDate(startedAt)}`;
  if (doneAt) return `done ${shortDate(doneAt)}`;
  return "";
}

export function blockersText(unfinished: number, total: number): string {
  return unfinished === total ? String(total) : `${unfinished} of ${total}`;
}

/** The text of a set field's value (the due field's colour is the panel's business). */
export function fieldText(task: TaskModel, field: TaskField, lookups: FieldLookups): string {
  switch (field) {
    case "due": {
      const deadline = lookups.deadlines?.find((d) => d.id === task.deadlineId);
      return deadline
        ? weekdayDayMonth(deadline.date)
        : lookupLabel(task.deadlineId, "deadline", lookups.deadlines);
    }
    case "deadline":
      return lookupLabel(task.deadlineId, "deadline", lookups.deadlines);
    case "priority":
      return priorityLabels[task.priority];
    case "group":
      return lookupLabel(task.groupId, "group", lookups.groups);
    case "project":
      return lookupLabel(task.projectId, "project", lookups.projects);
    case "dates":
      return datesText(task.startedAt, task.doneAt);
    case "blockers":
      return blockersText(unfinishedBlockers(task, lookups.tasks), task.dependsOn.length);
    case "attributes":
      return String(Object.keys(task.attributes).length);
  }
}

export function timelineText(task: TaskModel): string {
  const parts = [`Created ${shortDate(task.createdAt)}`];
  if (task.startedAt) parts.push(`started ${shortDate(task.startedAt)}`);
  if (task.doneAt) parts.push(`done ${shortDate(task.doneAt)}`);
  return parts.join(" \u00b7 ");
}

// An attribute row keeps the value it was read with until its value is edited: a number, flag,
// null or nested object goes back to the core as the same JSON value, never as its text.
export interface AttributeRow {
  key: string;
  text: string;
  original: unknown;
  edited: boolean;
}

export function attributeText(value: unknown): string {
  if (typeof value === "string") return value;
  return JSON.stringify(value) ?? "";
}

export function attributeRows(attributes: Record<string, unknown>): AttributeRow[] {
  return Object.entries(attributes).map(([key, value]) => ({
    key,
    text: attributeText(value),
    original: value,
    edited: false,
  }));
}

export function newAttributeRow(): AttributeRow {
  return { key: "", text: "", original: "", edited: true };
}

/** The attributes the rows stand for; a later row of the same key wins. */
export function attributesOf(rows: readonly AttributeRow[]): Record<string, unknown> {
  const result: Record<string, unknown> = {};
  for (const row of rows) {
    const key = row.key.trim();
    if (key === "") continue;
    result[key] = row.edited ? row.text : row.original;
  }
  return result;
}

export const NO_PROJECT_FOR_GROUPS =
  "Assign this task to a project first \u2014 groups belong to one project.";
export const NO_PROJECT_FOR_DEADLINES =
  "Assign this task to a project first \u2014 deadlines belong to one project.";

export const groupClearedNote = (name: string) =>
  `Group \u201c${name}\u201d was cleared \u2014 groups belong to one project.`;

export const BLOCKER_MENU_LIMIT = 50;

export interface BlockerChoices {
  listed: TaskModel[];
  more: number;
}

// Open tasks first, then done ones, each in the list's order; only the first 50 are listed.
export function blockerChoices(
  task: TaskModel,
  tasks: readonly TaskModel[],
  search: string,
): BlockerChoices {
  const needle = search.trim().toLowerCase();
  const taken = new Set([task.id, ...task.dependsOn]);
  const matching = tasks.filter(
    (t) => !taken.has(t.id) && (needle === "" || t.title.toLowerCase().includes(needle)),
  );
  const ordered = [...matching.filter((t) => !t.doneAt), ...matching.filter((t) => t.doneAt)];
  return {
    listed: ordered.slice(0, BLOCKER_MENU_LIMIT),
    more: Math.max(0, ordered.length - BLOCKER_MENU_LIMIT),
  };
}

export const moreBlockersText = (n: number) => `${n} more \u2014 keep typing to narrow`;

export function groupChoices(
  groups: readonly TaskGroupModel[],
  search: string,
): { listed: TaskGroupModel[]; canCreate: boolean } {
  const needle = search.trim().toLowerCase();
  return {
    listed: groups.filter((g) => g.name.toLowerCase().includes(needle)),
    canCreate: needle !== "" && !groups.some((g) => g.name.toLowerCase() === needle),
  };
}

export function deadlineChoices<D extends DeadlineLike & { projectId: string }>(
  deadlines: readonly D[],
  projectId: string,
  search: string,
): { inProject: D[]; listed: D[] } {
  const needle = search.toLowerCase();
  const inProject = projectId === "" ? [] : deadlines.filter((d) => d.projectId === projectId);
  return { inProject, listed: inProject.filter((d) => d.name.toLowerCase().includes(needle)) };
}

/** An id that is set, whose list has loaded, and that no record has. */
export function isOrphaned(
  id: string | null,
  records: readonly { id: string }[] | undefined,
): boolean {
  return !!id && records !== undefined && !records.some((r) => r.id === id);
}
