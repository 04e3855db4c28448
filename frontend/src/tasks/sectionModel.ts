// What the tasks section derives from the task list: status sections, the
// neighbours of a drop, how many rows a section shows and its empty message.

import {
  builtinStatusLabels,
  resolveTaskStatus,
  statusTone,
  viewLabels,
  type StatusModel,
  type StatusTone,
  type TaskGroupModel,
  type TaskModel,
  type TaskView,
} from "./model";

export interface StatusSectionData {
  key: string;
  label: string;
  tasks: TaskModel[];
}

// Built-in sections first ("doing", "todo"), the custom statuses in their own
// order, "done" last; the done section lists the latest finished first.
export function statusSections(
  tasks: readonly TaskModel[],
  statuses: readonly StatusModel[],
  keyOf: (task: TaskModel) => string,
): StatusSectionData[] {
  const byKey = new Map<string, TaskModel[]>();
  for (const task of tasks) {
    const key = keyOf(task);
    const list = byKey.get(key);
    if (list) list.push(task);
    else byKey.set(key, [task]);
  }
  const sections: StatusSectionData[] = [
    { key: "doing", label: builtinStatusLabels.doing, tasks: byKey.get("doing") ?? [] },
    { key: "todo", label: builtinStatusLabels.todo, tasks: byKey.get("todo") ?? [] },
    ...statuses.map((s) => ({ key: s.id, label: s.name, tasks: byKey.get(s.id) ?? [] })),
    {
      key: "done",
      label: builtinStatusLabels.done,
      tasks: sortByDoneAtLatestFirst(byKey.get("done") ?? []),
    },
  ];
  return sections.filter((s) => s.tasks.length > 0);
}

function instant(value: string | null): number {
  if (!value) return -Infinity;
  const time = Date.parse(value);
  return Number.isNaN(time) ? -Infinity : time;
}

export function sortByDoneAtLatestFirst(tasks: readonly TaskModel[]): TaskModel[] {
  // Each instant is read once; the stable sort keeps the manual order among
  // equal instants.
  return tasks
    .map((task) => ({ task, at: instant(task.doneAt) }))
    .sort((a, b) => (a.at === b.at ? 0 : a.at > b.at ? -1 : 1))
    .map((entry) => entry.task);
}

export interface DropNeighbours {
  afterId: string;
  beforeId: string;
}

// Moving a row down puts it just after the row it was dropped on; moving it up
// just before.
export function neighboursAfterMove(
  ids: readonly string[],
  draggedId: string,
  targetId: string,
): DropNeighbours | null {
  if (draggedId === targetId) return null;
  const from = ids.indexOf(draggedId);
  const to = ids.indexOf(targetId);
  if (from < 0 || to < 0) return null;
  const moved = [...ids];
  moved.splice(from, 1);
  moved.splice(to, 0, draggedId);
  return {
    afterId: to > 0 ? moved[to - 1] : "",
    beforeId: to < moved.length - 1 ? moved[to + 1] : "",
  };
}

export const SECTION_PAGE = 10;

export function visibleCount(total: number, showAll: boolean, openedIndex: number): number {
  if (showAll) return total;
  return Math.min(total, Math.max(SECTION_PAGE, openedIndex + 1));
}

export function emptyMessage(scopeCount: number, searchedCount: number, view: TaskView): string {
  if (scopeCount === 0) return "No tasks yet";
  if (searchedCount === 0) return "No task matches your search";
  return `Nothing ${viewLabels[view].toLowerCase()}`;
}

/** The board's message over its columns: only for no task at all, or none matching. */
export function boardMessage(scopeCount: number, searchedCount: number): string | null {
  if (scopeCount === 0) return "No tasks yet";
  if (searchedCount === 0) return "No task matches your search";
  return null;
}

export function searchTasks(tasks: readonly TaskModel[], search: string): TaskModel[] {
  const needle = search.toLowerCase();
  if (needle === "") return [...tasks];
  return tasks.filter((t) => t.title.toLowerCase().includes(needle));
}

/**
 * A search that remembers its last answer: a text that holds the last one (a key typed at its end,
 * say) filters only the tasks that last one kept, and a task's lower-cased title is made once.
 */
export function incrementalTaskSearch(): (
  tasks: readonly TaskModel[],
  search: string,
) => readonly TaskModel[] {
  const lowered = new WeakMap<TaskModel, string>();
  const lower = (task: TaskModel) => {
    let title = lowered.get(task);
    if (title === undefined) {
      title = task.title.toLowerCase();
      lowered.set(task, title);
    }
    return title;
  };
  let last: { tasks: readonly TaskModel[]; needle: string; found: readonly TaskModel[] } | null =
    null;
  return (tasks, search) => {
    const needle = search.toLowerCase();
    const from =
      last !== null && last.tasks === tasks && needle.includes(last.needle) ? last.found : tasks;
    const found = needle === "" ? tasks : from.filter((t) => lower(t).includes(needle));
    last = { tasks, needle, found };
    return found;
  };
}

/** How many tasks each view shows. */
export function viewCounts(tasks: readonly TaskModel[]): Record<TaskView, number> {
  let done = 0;
  for (const task of tasks) if (task.doneAt !== null) done++;
  return { open: tasks.length - done, done, all: tasks.length };
}

export function scopeTasks(tasks: readonly TaskModel[], projectId: string | null): TaskModel[] {
  return projectId === null ? [...tasks] : tasks.filter((t) => t.projectId === projectId);
}

export function toneOf(task: TaskModel, statuses: readonly StatusModel[]): StatusTone {
  return statusTone(resolveTaskStatus(task, statuses), task.doneAt !== null);
}

export const TASK_PANEL_MIN = 260;
export const DETAIL_PANEL_MIN = 360;

export function clampTaskPanelWidth(pointerFromLeft: number, containerWidth: number): number {
  const max = Math.max(TASK_PANEL_MIN, containerWidth - DETAIL_PANEL_MIN);
  return Math.min(Math.max(pointerFromLeft, TASK_PANEL_MIN), max);
}

export interface GroupBucketData {
  group: TaskGroupModel;
  tasks: TaskModel[];
}

export const UNGROUPED = "__ungrouped__";

// A task whose group is not known (none, or deleted) is ungrouped. A group is listed when it
// holds shown tasks or belongs to the scope's project, so a project lists its empty groups too.
export function groupTasks(
  tasks: readonly TaskModel[],
  groups: readonly TaskGroupModel[],
  projectId: string,
): { ungrouped: TaskModel[]; buckets: GroupBucketData[] } {
  const byGroup = new Map<string, TaskModel[]>(groups.map((g) => [g.id, []]));
  const ungrouped: TaskModel[] = [];
  for (const task of tasks) {
    const bucket = task.groupId === null ? undefined : byGroup.get(task.groupId);
    if (bucket) bucket.push(task);
    else ungrouped.push(task);
  }
  const buckets = groups
    .map((group) => ({ group, tasks: byGroup.get(group.id) ?? [] }))
    .filter((b) => b.tasks.length > 0 || (projectId !== "" && b.group.projectId === projectId));
  return { ungrouped, buckets };
}

/** The suffix after "Groups" while buckets are hidden; ids of no listed bucket do not count. */
export function hiddenSuffix(listedIds: readonly string[], hidden: ReadonlySet<string>): string {
  const total = listedIds.length + 1;
  const hiddenCount = [UNGROUPED, ...listedIds].filter((id) => hidden.has(id)).length;
  return hiddenCount === 0 ? "" : ` (${total - hiddenCount}/${total} shown)`;
}
