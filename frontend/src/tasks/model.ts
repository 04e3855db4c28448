// The task model every task screen works on, and the pure rules over it:
// priorities, built-in statuses, tones, views and the optimistic list edits.

export const PRIORITIES = ["urgent", "high", "normal", "low", "none"] as const;
export type Priority = (typeof PRIORITIES)[number];

export interface ChecklistEntry {
  id: string;
  text: string;
  done: boolean;
}

export interface TaskModel {
  id: string;
  projectId: string;
  priority: Priority;
  dependsOn: string[];
  deadlineId: string | null;
  title: string;
  startedAt: string | null;
  doneAt: string | null;
  groupId: string | null;
  statusId: string | null;
  attributes: Record<string, unknown>;
  checklist: ChecklistEntry[];
  createdAt: string;
  updatedAt: string;
}

export interface StatusModel {
  id: string;
  name: string;
}

export interface TaskGroupModel {
  id: string;
  projectId: string;
  name: string;
}

export function normalizePriority(value: unknown): Priority {
  return typeof value === "string" && (PRIORITIES as readonly string[]).includes(value)
    ? (value as Priority)
    : "none";
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

function timeOrNull(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

// Accepts a wire record or a model built from one; fields the core leaves out
// (an empty checklist, no deadline) get their empty forms here.
export function toTask(source: unknown): TaskModel {
  const dto = (source ?? {}) as Record<string, unknown>;
  const checklist = Array.isArray(dto.checklist) ? dto.checklist : [];
  const attributes = dto.attributes;
  return {
    id: text(dto.id),
    projectId: text(dto.projectId),
    priority: normalizePriority(dto.priority),
    dependsOn: Array.isArray(dto.dependsOn)
      ? dto.dependsOn.filter((d): d is string => typeof d === "string")
      : [],
    deadlineId: textOrNull(dto.deadlineId),
    title: text(dto.title),
    startedAt: timeOrNull(dto.startedAt),
    doneAt: timeOrNull(dto.doneAt),
    groupId: textOrNull(dto.groupId),
    statusId: textOrNull(dto.statusId),
    attributes:
      attributes !== null && typeof attributes === "object" && !Array.isArray(attributes)
        ? { ...(attributes as Record<string, unknown>) }
        : {},
    checklist: checklist.map(toChecklistEntry),
    createdAt: text(dto.createdAt),
    updatedAt: text(dto.updatedAt),
  };
}

export function toChecklistEntry(source: unknown): ChecklistEntry {
  const item = (source ?? {}) as Record<string, unknown>;
  return { id: text(item.id), text: text(item.text), done: item.done === true };
}

export function toStatus(source: unknown): StatusModel {
  const dto = (source ?? {}) as Record<string, unknown>;
  return { id: text(dto.id), name: text(dto.name) };
}

export function toTaskGroup(source: unknown): TaskGroupModel {
  const dto = (source ?? {}) as Record<string, unknown>;
  return { id: text(dto.id), projectId: text(dto.projectId), name: text(dto.name) };
}

export const priorityLabels: Record<Priority, string> = {
  urgent: "Urgent",
  high: "High",
  normal: "Normal",
  low: "Low",
  none: "Unset",
};

export interface PriorityStyle {
  bar: string;
  dot: string | null;
  chip: string;
}

export const priorityStyles: Record<Priority, PriorityStyle> = {
  urgent: {
    bar: "bg-red-400",
    dot: "bg-red-400",
    chip: "bg-red-950/50 text-red-300 ring-1 ring-red-800/50",
  },
  high: {
    bar: "bg-amber-400",
    dot: "bg-amber-400",
    chip: "bg-amber-950/40 text-amber-300 ring-1 ring-amber-800/40",
  },
  normal: {
    bar: "bg-neutral-500",
    dot: null,
    chip: "bg-neutral-800 text-neutral-300 ring-1 ring-neutral-700",
  },
  low: {
    bar: "bg-neutral-600",
    dot: null,
    chip: "bg-neutral-800/60 text-neutral-400 ring-1 ring-neutral-700/60",
  },
  none: {
    bar: "bg-neutral-700",
    dot: null,
    chip: "bg-transparent text-neutral-500 border border-dashed border-neutral-700",
  },
};

export const BUILTIN_STATUSES = ["todo", "doing", "done"] as const;
export type BuiltinStatus = (typeof BUILTIN_STATUSES)[number];

export const builtinStatusLabels: Record<BuiltinStatus, string> = {
  todo: "To do",
  doing: "Doing",
  done: "Done",
};

export function isBuiltinStatus(value: unknown): value is BuiltinStatus {
  return typeof value === "string" && (BUILTIN_STATUSES as readonly string[]).includes(value);
}

// The built-in status is never stored: the dates say it.
export function builtinStatusOf(task: Pick<TaskModel, "startedAt" | "doneAt">): BuiltinStatus {
  if (!task.startedAt) return "todo";
  return task.doneAt ? "done" : "doing";
}

export interface ResolvedStatus {
  key: string;
  label: string;
  builtin: boolean;
}

export function resolveTaskStatus(
  task: Pick<TaskModel, "statusId" | "startedAt" | "doneAt">,
  statuses: readonly StatusModel[],
): ResolvedStatus {
  if (task.statusId) {
    const custom = statuses.find((s) => s.id === task.statusId);
    if (custom) return { key: custom.id, label: custom.name, builtin: false };
  }
  const word = builtinStatusOf(task);
  return { key: word, label: builtinStatusLabels[word], builtin: true };
}

export type StatusTone = "todo" | "doing" | "done" | "custom";

export function statusTone(status: ResolvedStatus, hasDoneAt: boolean): StatusTone {
  if (hasDoneAt) return "done";
  return status.builtin ? (status.key as BuiltinStatus) : "custom";
}

// A section or column key is toned without looking at any task's dates.
export function sectionTone(key: string): StatusTone {
  return isBuiltinStatus(key) ? key : "custom";
}

export interface ToneStyle {
  circle: string;
  glyph: string;
  dot: string;
  pill: string;
}

export const statusToneStyles: Record<StatusTone, ToneStyle> = {
  todo: {
    circle: "ring-1 ring-neutral-500",
    glyph: "opacity-0 group-hover:opacity-100 text-neutral-400",
    dot: "ring-1 ring-neutral-500 bg-transparent",
    pill: "bg-neutral-800 text-neutral-200",
  },
  doing: {
    circle: "ring-1 ring-brand bg-brand/20",
    glyph: "opacity-0 group-hover:opacity-100 text-neutral-200",
    dot: "bg-brand",
    pill: "bg-neutral-800 text-neutral-100",
  },
  done: {
    circle: "ring-1 ring-emerald-700 bg-emerald-900/50",
    glyph: "text-emerald-400",
    dot: "bg-emerald-400",
    pill: "bg-emerald-900/50 text-emerald-200",
  },
  custom: {
    circle: "ring-1 ring-neutral-400",
    glyph: "opacity-0 group-hover:opacity-100 text-neutral-400",
    dot: "bg-neutral-400",
    pill: "bg-neutral-800 text-neutral-200",
  },
};

// The look of a closed item on the topics screen.
export const CLOSED_ITEM_STYLE = "border border-emerald-800/70 bg-emerald-950/60 text-emerald-100";

export const VIEWS = ["open", "done", "all"] as const;
export type TaskView = (typeof VIEWS)[number];
export const viewLabels: Record<TaskView, string> = { open: "Open", done: "Done", all: "All" };

export const GROUPINGS = ["status", "group"] as const;
export type TaskGrouping = (typeof GROUPINGS)[number];
export const groupingLabels: Record<TaskGrouping, string> = { status: "Status", group: "Group" };

export const LIST_DEFAULTS = {
  view: "open" as TaskView,
  grouping: "status" as TaskGrouping,
  chart: false,
};

export function viewMatches(view: TaskView, done: boolean): boolean {
  if (view === "open") return !done;
  if (view === "done") return done;
  return true;
}

export function isOpenTask(task: Pick<TaskModel, "doneAt">): boolean {
  return !task.doneAt;
}

// The optimistic form of a move: the task lands right after afterId (or
// before beforeId) wherever that neighbour stands in the list of all tasks.
export function moveInList<T extends { id: string }>(
  list: readonly T[],
  id: string,
  afterId: string,
  beforeId: string,
): T[] {
  const moved = list.find((t) => t.id === id);
  if (!moved) return [...list];
  const rest = list.filter((t) => t.id !== id);
  const target =
    afterId !== ""
      ? rest.findIndex((t) => t.id === afterId) + 1
      : rest.findIndex((t) => t.id === beforeId);
  if (target < 0 || (afterId !== "" && target === 0)) return [...list];
  rest.splice(target, 0, moved);
  return rest;
}

// Start after end is impossible, so a start whose day is later than the end's
// is pulled back to the end.
export function builtinStatusPatch(
  task: Pick<TaskModel, "startedAt" | "doneAt">,
  status: BuiltinStatus,
  now: string,
  dayOf: (value: string) => string,
): Pick<TaskModel, "startedAt" | "doneAt"> {
  if (status === "todo") return { startedAt: null, doneAt: null };
  if (status === "doing") return { startedAt: task.startedAt ?? now, doneAt: null };
  const doneAt = task.doneAt ?? now;
  let startedAt = task.startedAt ?? now;
  if (dayOf(startedAt) > dayOf(doneAt)) startedAt = doneAt;
  return { startedAt, doneAt };
}

// Clearing the start clears the end too; an end without a start also starts
// the task then.
export function datesPatch(
  task: Pick<TaskModel, "startedAt" | "doneAt">,
  field: "startedAt" | "doneAt",
  value: string,
): Pick<TaskModel, "startedAt" | "doneAt"> {
  const given = value === "" ? null : value;
  if (field === "startedAt") return { startedAt: given, doneAt: given ? task.doneAt : null };
  return { doneAt: given, startedAt: task.startedAt ?? given };
}

export function moveChecklistEntry<T extends { id: string }>(
  items: readonly T[],
  itemId: string,
  toIndex: number,
): T[] {
  const item = items.find((i) => i.id === itemId);
  if (!item) return [...items];
  const rest = items.filter((i) => i.id !== itemId);
  const index = Math.max(0, Math.min(rest.length, Math.trunc(toIndex)));
  rest.splice(index, 0, item);
  return rest;
}
