// What the overview gathers across projects: the filters and their stored text, the groups of
// items per project, the summary counts and the card each group shows.

import {
  dayOfInstant,
  daysFromToday,
  dueBucket,
  formatDay,
  parseDay,
  type DueBucket,
} from "../frame/dates";
import type { Deadline, DueWindows, Reminder } from "../deadlines/model";
import { reminderBucket, reminderBucketTones } from "../deadlines/buckets";
import type { ProjectModel } from "../projects/model";
import {
  normalizePriority,
  PRIORITIES,
  resolveTaskStatus,
  statusTone,
  type Priority,
  type StatusModel,
  type StatusTone,
  type TaskModel,
} from "../tasks/model";
import { dayLabel } from "../tasks/taskMeta";
import type { Topic } from "../topics/model";

// --- filters -----------------------------------------------------------------------------------

export type ProjectFilter =
  { kind: "all" } | { kind: "unassigned" } | { kind: "project"; id: string };

export const OVERVIEW_KINDS = ["all", "topics", "tasks", "reminders", "deadlines"] as const;
export type OverviewKind = (typeof OVERVIEW_KINDS)[number];
export const overviewKindLabels: Record<OverviewKind, string> = {
  all: "All",
  topics: "Topics",
  tasks: "Tasks",
  reminders: "Reminders",
  deadlines: "Deadlines",
};

export type PriorityFilter = "all" | Priority;

export interface OverviewFilters {
  project: ProjectFilter;
  kind: OverviewKind;
  priority: PriorityFilter;
}

export const DEFAULT_OVERVIEW_FILTERS: OverviewFilters = {
  project: { kind: "all" },
  kind: "all",
  priority: "all",
};

export function readProjectFilter(text: string): ProjectFilter {
  if (text === "" || text === "all") return { kind: "all" };
  if (text === "unassigned") return { kind: "unassigned" };
  return { kind: "project", id: text };
}

export function projectFilterText(filter: ProjectFilter): string {
  return filter.kind === "project" ? filter.id : filter.kind;
}

export function readKind(text: unknown): OverviewKind {
  return (OVERVIEW_KINDS as readonly unknown[]).includes(text) ? (text as OverviewKind) : "all";
}

export function readPriorityFilter(text: unknown): PriorityFilter {
  return (PRIORITIES as readonly unknown[]).includes(text) ? (text as Priority) : "all";
}

export function readFilters(answer: {
  projectFilter?: unknown;
  resourceType?: unknown;
  priorityFilter?: unknown;
}): OverviewFilters {
  return {
    project: readProjectFilter(
      typeof answer.projectFilter === "string" ? answer.projectFilter : "",
    ),
    kind: readKind(answer.resourceType),
    priority: readPriorityFilter(answer.priorityFilter),
  };
}

export function showsKind(kind: OverviewKind, shown: Exclude<OverviewKind, "all">): boolean {
  return kind === "all" || kind === shown;
}

// --- gathering ---------------------------------------------------------------------------------

export interface OverviewGroup {
  /** Null for the group of items without a project. */
  project: ProjectModel | null;
  /** Every open task of the group, whatever its priority. */
  openCount: number;
  tasks: TaskModel[];
  reminders: Reminder[];
  deadlines: Deadline[];
  topics: Topic[];
}

export interface GatheredOverview {
  effective: ProjectFilter;
  hasUnassigned: boolean;
  groups: OverviewGroup[];
  listedTasks: TaskModel[];
  reminders: Reminder[];
  deadlines: Deadline[];
}

const reminderProject = (reminder: Reminder) => reminder.projectId ?? "";

function pushTo<T>(map: Map<string, T[]>, key: string, value: T) {
  const list = map.get(key);
  if (list) list.push(value);
  else map.set(key, [value]);
}

export function gatherOverview(
  projects: readonly ProjectModel[],
  tasks: readonly TaskModel[],
  reminders: readonly Reminder[],
  deadlines: readonly Deadline[],
  topics: readonly Topic[],
  filters: OverviewFilters,
): GatheredOverview {
  const open = tasks.filter((t) => !t.doneAt);
  const hasUnassigned =
    open.some((t) => t.projectId === "") || reminders.some((r) => reminderProject(r) === "");
  const wanted = filters.project;
  const effective: ProjectFilter =
    wanted.kind === "unassigned"
      ? hasUnassigned
        ? wanted
        : { kind: "all" }
      : wanted.kind === "project"
        ? projects.some((p) => p.id === wanted.id)
          ? wanted
          : { kind: "all" }
        : wanted;
  const inFilter = (projectId: string) =>
    effective.kind === "all" ||
    (effective.kind === "unassigned" ? projectId === "" : projectId === effective.id);

  const openCount = new Map<string, number>();
  const listedBy = new Map<string, TaskModel[]>();
  const listedTasks: TaskModel[] = [];
  for (const task of open) {
    openCount.set(task.projectId, (openCount.get(task.projectId) ?? 0) + 1);
    if (filters.priority !== "all" && normalizePriority(task.priority) !== filters.priority)
      continue;
    if (!inFilter(task.projectId)) continue;
    listedTasks.push(task);
    pushTo(listedBy, task.projectId, task);
  }
  const shownReminders = reminders.filter((r) => inFilter(reminderProject(r)));
  const remindersBy = new Map<string, Reminder[]>();
  for (const r of shownReminders) pushTo(remindersBy, reminderProject(r), r);
  const shownDeadlines = deadlines.filter((d) => inFilter(d.projectId));
  const deadlinesBy = new Map<string, Deadline[]>();
  for (const d of shownDeadlines) pushTo(deadlinesBy, d.projectId, d);
  const topicsBy = new Map<string, Topic[]>();
  for (const t of topics) if (inFilter(t.projectId)) pushTo(topicsBy, t.projectId, t);

  const groups: OverviewGroup[] = [];
  if (effective.kind !== "unassigned") {
    for (const project of projects) {
      if (!inFilter(project.id)) continue;
      groups.push({
        project,
        openCount: openCount.get(project.id) ?? 0,
        tasks: listedBy.get(project.id) ?? [],
        reminders: remindersBy.get(project.id) ?? [],
        deadlines: deadlinesBy.get(project.id) ?? [],
        topics: topicsBy.get(project.id) ?? [],
      });
    }
  }
  if (effective.kind !== "project") {
    groups.push({
      project: null,
      openCount: openCount.get("") ?? 0,
      tasks: listedBy.get("") ?? [],
      reminders: remindersBy.get("") ?? [],
      deadlines: [],
      topics: [],
    });
  }
  return {
    effective,
    hasUnassigned,
    groups,
    listedTasks,
    reminders: shownReminders,
    deadlines: shownDeadlines,
  };
}

// --- bands -------------------------------------------------------------------------------------

const MS_PER_DAY = 86_400_000;

export function reminderBand(reminder: Reminder, reminderDays: number, now: Date): DueBucket {
  return reminderBucketTones[reminderBucket(reminder, reminderDays * MS_PER_DAY, now)];
}

export function deadlineBand(deadline: Deadline, deadlineDays: number, now: Date): DueBucket {
  return dueBucket(deadline.date, deadlineDays, now);
}

export type BandCounts = Record<DueBucket, number>;
const noBands = (): BandCounts => ({ overdue: 0, soon: 0, later: 0 });

// --- summary -----------------------------------------------------------------------------------

export interface OverviewSummary {
  tasks: { total: number; byPriority: Record<Priority, number> };
  reminders: BandCounts;
  deadlines: BandCounts;
  openTasks: number;
  overdue: number;
}

export function overviewSummary(
  listedTasks: readonly TaskModel[],
  reminders: readonly Reminder[],
  deadlines: readonly Deadline[],
  windows: DueWindows,
  now: Date,
): OverviewSummary {
  const byPriority: Record<Priority, number> = { urgent: 0, high: 0, normal: 0, low: 0, none: 0 };
  for (const task of listedTasks) byPriority[normalizePriority(task.priority)]++;
  const reminderCounts = noBands();
  for (const r of reminders)
    if (!r.dismissed) reminderCounts[reminderBand(r, windows.reminderDays, now)]++;
  const deadlineCounts = noBands();
  for (const d of deadlines)
    if (!d.done) deadlineCounts[deadlineBand(d, windows.deadlineDays, now)]++;
  return {
    tasks: { total: listedTasks.length, byPriority },
    reminders: reminderCounts,
    deadlines: deadlineCounts,
    openTasks: listedTasks.length,
    overdue: reminderCounts.overdue + deadlineCounts.overdue,
  };
}

// --- cards -------------------------------------------------------------------------------------

export interface CardItem {
  kind: "reminder" | "deadline";
  id: string;
  title: string;
  /** Milliseconds since the epoch. */
  instant: number;
  finished: boolean;
  band: DueBucket;
  readonly label: string;
}

export interface CardTask {
  task: TaskModel;
  tone: StatusTone;
}

export interface ProjectCardModel {
  key: string;
  project: ProjectModel | null;
  openCount: number;
  counts: { tasks: number; topics: number; reminders: number; deadlines: number };
  attention: BandCounts;
  needsAttention: CardItem[];
  comingUp: CardItem[];
  topTasks: CardTask[];
  topics: Topic[];
  finished: CardItem[];
}

const pad = (value: number) => String(value).padStart(2, "0");
const daysOverdue = (n: number) => (n > 0 ? `${n} ${n === 1 ? "day" : "days"} overdue` : "Overdue");

// Day labels go through the locale's date formatting, which is slow, and many items share a day:
// each day's label is made once for as long as today stays the same day.
let labelCache = { today: "", labels: new Map<string, string>() };
function cachedDayLabel(day: string, now: Date): string {
  const today = formatDay(now);
  if (labelCache.today !== today) labelCache = { today, labels: new Map() };
  let label = labelCache.labels.get(day);
  if (label === undefined) {
    label = dayLabel(day, now);
    labelCache.labels.set(day, label);
  }
  return label;
}

// The label is made when a row first asks for it: a card draws only a few of its items.
export function reminderItem(reminder: Reminder, reminderDays: number, now: Date): CardItem {
  const at = new Date(reminder.triggerAt);
  const band = reminderBand(reminder, reminderDays, now);
  return {
    kind: "reminder",
    id: reminder.id,
    title: reminder.message || "No message",
    instant: at.getTime(),
    finished: reminder.dismissed,
    band,
    get label() {
      const day = dayOfInstant(reminder.triggerAt);
      if (reminder.dismissed) return "Dismissed";
      if (band === "overdue") return daysOverdue(-daysFromToday(day, now));
      return `${cachedDayLabel(day, now)}, ${pad(at.getHours())}:${pad(at.getMinutes())}`;
    },
  };
}

export function deadlineItem(deadline: Deadline, deadlineDays: number, now: Date): CardItem {
  const band = deadlineBand(deadline, deadlineDays, now);
  return {
    kind: "deadline",
    id: deadline.id,
    title: deadline.name,
    instant: parseDay(deadline.date).getTime(),
    finished: deadline.done,
    band,
    get label() {
      if (deadline.done) return "Done";
      if (band === "overdue") return daysOverdue(-daysFromToday(deadline.date, now));
      return cachedDayLabel(deadline.date, now);
    },
  };
}

/** Urgent first and none last; equal priorities keep the list's order. */
export function byPriority(tasks: readonly TaskModel[]): TaskModel[] {
  const buckets = new Map<Priority, TaskModel[]>(PRIORITIES.map((p) => [p, []]));
  for (const task of tasks) buckets.get(normalizePriority(task.priority))!.push(task);
  return PRIORITIES.flatMap((p) => buckets.get(p)!);
}

export function buildProjectCard(
  group: OverviewGroup,
  kind: OverviewKind,
  windows: DueWindows,
  statuses: readonly StatusModel[],
  now: Date,
): ProjectCardModel | null {
  const items: CardItem[] = [];
  if (showsKind(kind, "reminders"))
    for (const r of group.reminders) items.push(reminderItem(r, windows.reminderDays, now));
  if (showsKind(kind, "deadlines"))
    for (const d of group.deadlines) items.push(deadlineItem(d, windows.deadlineDays, now));
  const showTasks = showsKind(kind, "tasks");
  const showTopics = showsKind(kind, "topics");

  const attention = noBands();
  const needsAttention: CardItem[] = [];
  const comingUp: CardItem[] = [];
  const finished: CardItem[] = [];
  for (const item of items) {
    if (item.finished) {
      finished.push(item);
      continue;
    }
    attention[item.band]++;
    (item.band === "overdue" ? needsAttention : comingUp).push(item);
  }
  needsAttention.sort((a, b) => a.instant - b.instant);
  comingUp.sort((a, b) => a.instant - b.instant);
  finished.sort((a, b) => b.instant - a.instant);

  const topTasks: CardTask[] = showTasks
    ? byPriority(group.tasks).map((task) => ({
        task,
        tone: statusTone(resolveTaskStatus(task, statuses), false),
      }))
    : [];
  const topics = showTopics ? group.topics : [];
  if (
    needsAttention.length === 0 &&
    comingUp.length === 0 &&
    topTasks.length === 0 &&
    topics.length === 0 &&
    finished.length === 0
  )
    return null;
  return {
    key: group.project?.id ?? "unassigned",
    project: group.project,
    openCount: group.openCount,
    counts: {
      tasks: showTasks ? group.tasks.length : 0,
      topics: topics.length,
      reminders: showsKind(kind, "reminders")
        ? group.reminders.filter((r) => !r.dismissed).length
        : 0,
      deadlines: showsKind(kind, "deadlines") ? group.deadlines.filter((d) => !d.done).length : 0,
    },
    attention,
    needsAttention,
    comingUp,
    topTasks,
    topics,
    finished,
  };
}

/** "{n} word", with "s" added when n is not 1. */
export function countText(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? "" : "s"}`;
}
