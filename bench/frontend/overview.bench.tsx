// The overview over 10,000 tasks, 2,000 reminders, 500 deadlines and 50 projects: what one render
// gathers (groups, summary and the card of every project) beside one pass that only sorts the
// same records by project, and a first render of the whole screen beside the same cards drawn
// from models made beforehand.
// Run by hand: bench/frontend/run overview

import { act, cleanup, render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { afterAll, bench, describe } from "vitest";
import { queryKeys } from "../../frontend/src/frame/bridge";
import { formatDay } from "../../frontend/src/frame/dates";
import { initialNavigationState, useNavigation } from "../../frontend/src/frame/navigation";
import { installCommandShell } from "../../frontend/src/frame/shared/testing/commandShell";
import type { Deadline, Reminder } from "../../frontend/src/deadlines/model";
import {
  buildProjectCard,
  DEFAULT_OVERVIEW_FILTERS,
  gatherOverview,
  overviewSummary,
  type ProjectCardModel,
} from "../../frontend/src/overview/model";
import { OverviewScreen } from "../../frontend/src/overview/OverviewScreen";
import { ProjectCard } from "../../frontend/src/overview/ProjectCard";
import type { ProjectModel } from "../../frontend/src/projects/model";
import { toTask, type TaskModel } from "../../frontend/src/tasks/model";
import type { Topic } from "../../frontend/src/topics/model";

const TASKS = 10_000;
const REMINDERS = 2_000;
const PROJECTS = 50;
const DEADLINES = 500;
const HOUR = 3_600_000;
const now = new Date();
const WINDOWS = { reminderDays: 7, deadlineDays: 7 };

const projects: ProjectModel[] = Array.from({ length: PROJECTS }, (_, i) => ({
  id: `p${i}`,
  name: `Project ${i}`,
  imageDataUrl: "",
  deadlineId: null,
  sections: [],
  createdAt: "",
  updatedAt: "",
}));
// One in ten without a project, a quarter done.
const tasks: TaskModel[] = Array.from({ length: TASKS }, (_, i) =>
  toTask({
    id: `t${i}`,
    projectId: i % 10 === 0 ? "" : `p${i % PROJECTS}`,
    title: `Task number ${i}`,
    priority: ["urgent", "high", "normal", "low", "none"][i % 5],
    startedAt: i % 2 === 0 ? "2024-05-01T09:00:00Z" : undefined,
    doneAt: i % 4 === 0 ? "2024-05-02T09:00:00Z" : undefined,
    createdAt: "2024-04-01T08:00:00Z",
    updatedAt: "2024-05-01T09:00:00Z",
  }),
);
// Over the hours from three weeks ago to half a year ahead; one in ten dismissed.
const reminders: Reminder[] = Array.from({ length: REMINDERS }, (_, i) => ({
  id: `r${i}`,
  projectId: i % 8 === 0 ? null : `p${i % PROJECTS}`,
  contextId: null,
  contextType: null,
  message: `Reminder ${i}`,
  triggerAt: new Date(now.getTime() + (((i * 37) % 4_900) - 500) * HOUR).toISOString(),
  dismissed: i % 10 === 0,
  createdAt: "2024-01-01T00:00:00Z",
}));
const dayFromToday = (offset: number) => {
  const date = new Date(now);
  date.setDate(date.getDate() + offset);
  return `${formatDay(date)}T00:00:00Z`;
};
const deadlines: Deadline[] = Array.from({ length: DEADLINES }, (_, i) => ({
  id: `d${i}`,
  projectId: `p${i % PROJECTS}`,
  name: `Deadline ${i}`,
  date: dayFromToday((i % 120) - 20),
  description: "",
  done: i % 5 === 0,
  createdAt: "2024-01-01T00:00:00Z",
}));
const topicsOf = (projectId: string): Topic[] =>
  Array.from({ length: 4 }, (_, i) => ({
    id: `${projectId}-topic${i}`,
    projectId,
    name: `Topic ${i}`,
    description: "",
    descriptionNodes: [],
    state: i === 3 ? "closed" : "open",
    resolution: "",
    nodes: [],
    links: [],
    createdAt: "",
    updatedAt: "",
  }));
const topics = projects.flatMap((p) => topicsOf(p.id));

function gatherAll(): ProjectCardModel[] {
  const gathered = gatherOverview(
    projects,
    tasks,
    reminders,
    deadlines,
    topics,
    DEFAULT_OVERVIEW_FILTERS,
  );
  overviewSummary(gathered.listedTasks, gathered.reminders, gathered.deadlines, WINDOWS, now);
  const cards: ProjectCardModel[] = [];
  for (const group of gathered.groups) {
    const card = buildProjectCard(group, "all", WINDOWS, [], now);
    if (card) cards.push(card);
  }
  return cards;
}
const cards = gatherAll();
if (cards.length !== PROJECTS + 1) throw new Error(`${cards.length} cards`);

describe("the overview gathered over 10,000 tasks, 2,000 reminders and 50 projects", () => {
  bench("groups, summary and every card, as one render computes them", () => {
    gatherAll();
  });

  bench("floor: one pass that sorts the same records by project", () => {
    const by = new Map<string, unknown[]>();
    const put = (key: string, value: unknown) => {
      const list = by.get(key);
      if (list) list.push(value);
      else by.set(key, [value]);
    };
    for (const t of tasks) if (!t.doneAt) put(t.projectId, t);
    for (const r of reminders) put(r.projectId ?? "", r);
    for (const d of deadlines) put(d.projectId, d);
    for (const t of topics) put(t.projectId, t);
  });
});

const shell = installCommandShell();
shell.answer("get_overview_filters", () => ({
  projectFilter: "all",
  resourceType: "all",
  priorityFilter: "all",
}));
shell.answer("save_overview_filters", () => null);

function client(): QueryClient {
  const queries = new QueryClient({
    defaultOptions: { queries: { staleTime: Infinity, retry: false } },
  });
  queries.setQueryData(queryKeys.projects(), projects);
  queries.setQueryData(queryKeys.allTasks(), tasks);
  queries.setQueryData(queryKeys.allReminders(), reminders);
  queries.setQueryData(queryKeys.allDeadlines(), deadlines);
  queries.setQueryData(queryKeys.dueWindows(), WINDOWS);
  queries.setQueryData(queryKeys.statuses(), []);
  for (const p of projects) queries.setQueryData(queryKeys.topics(p.id), topicsOf(p.id));
  return queries;
}

const cardCount = (root: Element) => root.querySelectorAll("article").length;

afterAll(() => cleanup());

describe("the overview screen over 10,000 tasks, 2,000 reminders and 50 projects", () => {
  bench(
    "first render, filters read and every card drawn",
    async () => {
      useNavigation.setState({ ...initialNavigationState(), selectedSection: "overview" });
      const view = render(
        <QueryClientProvider client={client()}>
          <OverviewScreen />
        </QueryClientProvider>,
      );
      // The filters arrive from the shell's answer; the grid waits for them.
      for (let turn = 0; cardCount(view.container) === 0; turn++) {
        if (turn > 100) throw new Error("no cards");
        await act(() => new Promise((done) => setTimeout(done, 0)));
      }
      if (cardCount(view.container) !== PROJECTS + 1) throw new Error("cards missing");
      view.unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );

  bench(
    "floor: the same cards drawn from models made beforehand",
    async () => {
      const view = render(
        <div>
          {cards.map((card) => (
            <ProjectCard key={card.key} card={card} />
          ))}
        </div>,
      );
      // One turn of the event loop, as the screen waits at least one for its filters.
      await act(() => new Promise((done) => setTimeout(done, 0)));
      if (cardCount(view.container) !== PROJECTS + 1) throw new Error("cards missing");
      view.unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );
});
