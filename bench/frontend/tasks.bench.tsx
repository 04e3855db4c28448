// Rendering and filtering 10,000 tasks: the section's derived lists and row
// facts, a first render of the tasks section, and a render after a search.
// Run by hand: bench/frontend/run

import { act, cleanup, render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { afterAll, bench, describe } from "vitest";
import { queryKeys } from "../../frontend/src/frame/bridge";
import { useHeaderSearch } from "../../frontend/src/frame/main/headerSlots";
import { initialNavigationState, useNavigation } from "../../frontend/src/frame/navigation";
import { toTask, resolveTaskStatus, viewMatches, type TaskModel } from "../../frontend/src/tasks/model";
import { scopeTasks, searchTasks, statusSections } from "../../frontend/src/tasks/sectionModel";
import { taskMetaMap } from "../../frontend/src/tasks/taskMeta";
import { chartSeries } from "../../frontend/src/tasks/chartModel";
import { TasksSection } from "../../frontend/src/tasks/TasksSection";

const COUNT = 10_000;
const projects = Array.from({ length: 20 }, (_, i) => ({ id: `p${i}`, name: `Project ${i}` }));
const statuses = [
  { id: "s1", name: "Review" },
  { id: "s2", name: "Blocked" },
];
const deadlines = Array.from({ length: 50 }, (_, i) => ({
  id: `d${i}`,
  name: `Deadline ${i}`,
  date: `2024-06-${String((i % 28) + 1).padStart(2, "0")}`,
  done: i % 5 === 0,
}));

function makeTasks(): TaskModel[] {
  return Array.from({ length: COUNT }, (_, i) =>
    toTask({
      id: `t${i}`,
      projectId: i % 7 === 0 ? "" : `p${i % 20}`,
      title: `Task number ${i} ${i % 3 === 0 ? "alpha" : "beta"}`,
      priority: ["urgent", "high", "normal", "low", "none"][i % 5],
      startedAt: i % 2 === 0 ? "2024-05-01T09:00:00Z" : undefined,
      doneAt: i % 4 === 0 ? `2024-05-${String((i % 28) + 1).padStart(2, "0")}T10:00:00Z` : undefined,
      statusId: i % 11 === 0 ? "s1" : i % 13 === 0 ? "s2" : undefined,
      deadlineId: i % 9 === 0 ? `d${i % 50}` : undefined,
      dependsOn: i > 10 && i % 6 === 0 ? [`t${i - 1}`, `t${i - 7}`] : [],
      checklist: i % 8 === 0 ? [{ id: "c1", text: "x", done: true }, { id: "c2", text: "y", done: false }] : [],
      createdAt: `2024-04-${String((i % 28) + 1).padStart(2, "0")}T08:00:00Z`,
      updatedAt: "2024-05-01T09:00:00Z",
    }),
  );
}

const tasks = makeTasks();
const now = new Date(2024, 4, 31, 12);

describe("derived lists over 10,000 tasks", () => {
  bench("scope, search, view and status sections", () => {
    const scoped = scopeTasks(tasks, null);
    const searched = searchTasks(scoped, "alpha");
    const shown = searched.filter((t) => viewMatches("open", t.doneAt !== null));
    statusSections(shown, statuses, (t) => resolveTaskStatus(t, statuses).key);
  });

  bench("row facts of every task", () => {
    taskMetaMap(tasks, { statuses, deadlines, projects, personal: true, now }, tasks);
  });

  bench("30-day chart series", () => {
    chartSeries(tasks, now);
  });
});

function seededClient(list: TaskModel[] = tasks): QueryClient {
  const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, retry: false } } });
  client.setQueryData(queryKeys.allTasks(), list);
  client.setQueryData(queryKeys.statuses(), statuses);
  client.setQueryData(queryKeys.allDeadlines(), deadlines);
  client.setQueryData(queryKeys.projects(), projects.map((p) => ({ ...p, imageDataUrl: "", deadlineId: null, sections: [], createdAt: "", updatedAt: "" })));
  return client;
}

describe("tasks section with 10,000 tasks", () => {
  afterAll(() => cleanup());

  bench(
    "first render, personal scope",
    () => {
      useNavigation.setState({ ...initialNavigationState(), selectedSection: "tasks" });
      const view = render(
        <QueryClientProvider client={seededClient()}>
          <TasksSection />
        </QueryClientProvider>,
      );
      view.unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );

  // The same screen over 40 tasks: what the screen costs whatever the list's length.
  const few = tasks.slice(0, 40);
  bench(
    "first render of 40 tasks, for comparison",
    () => {
      useNavigation.setState({ ...initialNavigationState(), selectedSection: "tasks" });
      const view = render(
        <QueryClientProvider client={seededClient(few)}>
          <TasksSection />
        </QueryClientProvider>,
      );
      view.unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );

  bench(
    "render after a search is typed",
    () => {
      useNavigation.setState({ ...initialNavigationState(), selectedSection: "tasks" });
      const view = render(
        <QueryClientProvider client={seededClient()}>
          <TasksSection />
        </QueryClientProvider>,
      );
      act(() => useHeaderSearch.getState().setQuery("number 99"));
      act(() => useHeaderSearch.getState().setQuery(""));
      view.unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );
});
