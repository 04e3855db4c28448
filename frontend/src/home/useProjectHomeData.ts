import { useNodeTree } from "../editor";
import {
  combineReads,
  readState,
  useDueWindows,
  useProjectDeadlines,
  type CombinedRead,
} from "../deadlines/queries";
import type { Deadline } from "../deadlines/model";
import type { NodeModel } from "../editor/model";
import { useMeetings } from "../meetings/queries";
import { useActors } from "../people/queries";
import type { ProjectModel } from "../projects/model";
import {
  nextDeadline,
  projectTaskCounts,
  taskDeadlineChip,
  type DeadlineChip,
} from "../tasks/computations";
import { useAllTasks, useStatuses } from "../tasks/queries";
import { useTopics } from "../topics/queries";
import { useWikiPages } from "../wiki/queries";
import { lastActivity, lastEdited, upNextTasks, type EditedEntry, type UpNextEntry } from "./model";

export interface HomeTaskCounts {
  open: number;
  done: number;
  dueSoon: number;
  total: number;
  windowDays: number;
}

export interface ProjectHomeData {
  tasks: CombinedRead<HomeTaskCounts>;
  next: CombinedRead<Deadline | null>;
  edited: CombinedRead<EditedEntry | null>;
  upNext: CombinedRead<UpNextEntry<Deadline>[]>;
  people: CombinedRead<number>;
  activity: CombinedRead<string>;
  chosen: CombinedRead<DeadlineChip<Deadline> | null>;
  description: CombinedRead<NodeModel[]>;
  deadlines: Deadline[];
  deadlineDays: number | undefined;
}

/** Each part of the home page loads and fails on its own, from the queries it needs. */
export function useProjectHomeData(project: ProjectModel, now: Date): ProjectHomeData {
  const allTasks = useAllTasks();
  const deadlinesQuery = useProjectDeadlines(project.id);
  const pagesQuery = useWikiPages(project.id);
  const meetingsQuery = useMeetings(project.id);
  const topicsQuery = useTopics(project.id);
  const actorsQuery = useActors(project.id);
  const due = useDueWindows();
  const tree = useNodeTree(project.id, "project");
  const statuses = useStatuses();

  const tasks = (allTasks.data ?? []).filter((t) => t.projectId === project.id);
  const deadlines = deadlinesQuery.data ?? [];
  const pages = pagesQuery.data ?? [];
  const meetings = meetingsQuery.data ?? [];
  const topics = topicsQuery.data ?? [];
  const actors = actorsQuery.data ?? [];
  const [tasksRead, deadlinesRead, pagesRead, meetingsRead, topicsRead, actorsRead, treeRead] = [
    allTasks,
    deadlinesQuery,
    pagesQuery,
    meetingsQuery,
    topicsQuery,
    actorsQuery,
    tree,
  ].map(readState) as [
    ReturnType<typeof readState>,
    ReturnType<typeof readState>,
    ReturnType<typeof readState>,
    ReturnType<typeof readState>,
    ReturnType<typeof readState>,
    ReturnType<typeof readState>,
    ReturnType<typeof readState>,
  ];

  return {
    tasks: combineReads([tasksRead, deadlinesRead, due.read], () => ({
      ...projectTaskCounts(tasks, deadlines, due.windows.deadlineDays, now),
      total: tasks.length,
      windowDays: due.windows.deadlineDays,
    })),
    next: combineReads([deadlinesRead], () => nextDeadline(deadlines, now)),
    edited: combineReads([pagesRead, meetingsRead, topicsRead], () =>
      lastEdited(pages, meetings, topics),
    ),
    upNext: combineReads([tasksRead, deadlinesRead], () =>
      upNextTasks(tasks, deadlines, statuses.data ?? [], now),
    ),
    people: combineReads([actorsRead], () => actors.length),
    activity: combineReads([pagesRead, meetingsRead, topicsRead, actorsRead], () =>
      lastActivity(project, pages, meetings, topics, actors),
    ),
    chosen: combineReads([deadlinesRead], () =>
      taskDeadlineChip(project, deadlines, now, due.known?.deadlineDays),
    ),
    description: combineReads([treeRead], () => tree.data ?? []),
    deadlines,
    deadlineDays: due.known?.deadlineDays,
  };
}
