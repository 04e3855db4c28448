import { useMemo, useRef } from "react";
import { useQueries } from "@tanstack/react-query";
import { queryKeys } from "../frame/bridge";
import {
  combineReads,
  readState,
  useAllDeadlines,
  useAllReminders,
  useDueWindows,
  type CombinedRead,
} from "../deadlines/queries";
import { toDeadline, toReminder, type Deadline, type Reminder } from "../deadlines/model";
import type { ProjectModel } from "../projects/model";
import { useProjects } from "../projects/queries";
import { useAllTasks, useStatuses } from "../tasks/queries";
import { topicsApi } from "../topics/api";
import { toTopic, type Topic } from "../topics/model";
import {
  buildProjectCard,
  gatherOverview,
  overviewSummary,
  type GatheredOverview,
  type OverviewSummary,
  type ProjectCardModel,
} from "./model";
import { useOverviewFilters, type OverviewFiltersRead } from "./useOverviewFilters";

export interface OverviewGrid {
  cards: ProjectCardModel[];
  projectCards: number;
  noProjects: boolean;
}

export interface OverviewModel extends OverviewFiltersRead {
  filtersReady: boolean;
  projectList: ProjectModel[];
  gathered: GatheredOverview | null;
  summary: CombinedRead<OverviewSummary>;
  grid: CombinedRead<OverviewGrid>;
}

// The frame's counts fill some of these cache entries with the services' own records; reading
// them through the model functions gives one shape whichever filled them.
const readDeadlines = (list: readonly unknown[] | undefined): Deadline[] =>
  (list ?? []).map((d) => toDeadline(d as Parameters<typeof toDeadline>[0]));
const readReminders = (list: readonly unknown[] | undefined): Reminder[] =>
  (list ?? []).map((r) => toReminder(r as Parameters<typeof toReminder>[0]));

const NO_PROJECTS: ProjectModel[] = [];

export function useOverviewModel(now: Date): OverviewModel {
  const filterRead = useOverviewFilters();
  const projects = useProjects();
  const tasks = useAllTasks();
  const reminders = useAllReminders();
  const deadlines = useAllDeadlines();
  const statuses = useStatuses();
  const due = useDueWindows();
  const projectList = projects.data;
  const topicQueries = useQueries({
    queries: (projectList ?? []).map((project) => ({
      queryKey: queryKeys.topics(project.id),
      queryFn: () => topicsApi.listByProject(project.id),
    })),
  });
  const topicData = topicQueries.map((q) => q.data as readonly unknown[] | undefined);
  const topicReads = topicQueries.map(readState);

  const reminderList = useMemo(() => readReminders(reminders.data), [reminders.data]);
  const deadlineList = useMemo(() => readDeadlines(deadlines.data), [deadlines.data]);
  const topicList = useFlatTopics(topicData);

  const { filters, loaded } = filterRead;
  const gathered = useMemo(
    () =>
      projectList && tasks.data
        ? gatherOverview(projectList, tasks.data, reminderList, deadlineList, topicList, filters)
        : null,
    [projectList, tasks.data, reminderList, deadlineList, topicList, filters],
  );

  const filtersReady =
    loaded &&
    [projects, tasks, reminders].every((q) => {
      const s = readState(q);
      return !s.pending && !s.failed;
    });
  const filterPending = { failed: false, pending: !loaded };
  const base = [
    readState(projects),
    due.read,
    readState(tasks),
    readState(reminders),
    readState(deadlines),
  ];
  const summary = combineReads([...base, filterPending], () =>
    overviewSummary(
      gathered!.listedTasks,
      gathered!.reminders,
      gathered!.deadlines,
      due.windows,
      now,
    ),
  );
  // A card's tones need the custom statuses; without them a card would be drawn wrong.
  const grid = combineReads([...base, readState(statuses), ...topicReads, filterPending], () => {
    const cards: ProjectCardModel[] = [];
    for (const group of gathered!.groups) {
      const card = buildProjectCard(group, filters.kind, due.windows, statuses.data ?? [], now);
      if (card) cards.push(card);
    }
    return {
      cards,
      projectCards: cards.filter((c) => c.project !== null).length,
      noProjects: (projectList ?? []).length === 0,
    };
  });
  return {
    ...filterRead,
    filtersReady,
    projectList: projectList ?? NO_PROJECTS,
    gathered,
    summary,
    grid,
  };
}

// The topics of every project in one list, made again only when one project's list changes.
function useFlatTopics(lists: readonly (readonly unknown[] | undefined)[]): Topic[] {
  const kept = useRef<{ lists: readonly (readonly unknown[] | undefined)[]; topics: Topic[] }>({
    lists: [],
    topics: [],
  });
  const previous = kept.current;
  if (
    previous.lists.length !== lists.length ||
    previous.lists.some((list, i) => list !== lists[i])
  ) {
    kept.current = {
      lists,
      topics: lists.flatMap((list) => (list ?? []).map((t) => toTopic(t as Topic))),
    };
  }
  return kept.current.topics;
}
