// The board and the list grouped by task group over 10,000 tasks: a first render, one drop (the
// list changed as a drop changes it, drawn again) and one page more of a long column, beside the
// first render of the tasks section's status list over the same tasks in the same run.
// Run by hand: bench/frontend/run tasks-board

import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { useMemo } from "react";
import { afterAll, bench, describe } from "vitest";
import { queryKeys } from "../../frontend/src/frame/bridge";
import { initialNavigationState, useNavigation } from "../../frontend/src/frame/navigation";
import { GroupedTaskList } from "../../frontend/src/tasks/GroupedTaskList";
import { useTasksLayout } from "../../frontend/src/tasks/layoutStore";
import { builtinStatusPatch, moveInList, toTask, type TaskModel } from "../../frontend/src/tasks/model";
import { useAllTasks } from "../../frontend/src/tasks/queries";
import { TasksSection } from "../../frontend/src/tasks/TasksSection";
import { useTaskMeta } from "../../frontend/src/tasks/useTaskMeta";

const COUNT = 10_000;
const projects = Array.from({ length: 20 }, (_, i) => ({ id: `p${i}`, name: `Project ${i}` }));
const groups = Array.from({ length: 40 }, (_, i) => ({ id: `g${i}`, projectId: `p${i % 20}`, name: `Group ${i}` }));
const statuses = [{ id: "s1", name: "Review" }];

function makeTasks(): TaskModel[] {
  return Array.from({ length: COUNT }, (_, i) =>
    toTask({
      id: `t${i}`,
      projectId: `p${i % 20}`,
      title: `Task number ${i}`,
      priority: ["urgent", "high", "normal", "low", "none"][i % 5],
      startedAt: i % 3 !== 0 ? "2024-05-01T09:00:00Z" : undefined,
      doneAt: i % 3 === 2 ? `2024-05-${String((i % 28) + 1).padStart(2, "0")}T10:00:00Z` : undefined,
      statusId: i % 11 === 0 ? "s1" : undefined,
      groupId: i % 4 === 0 ? undefined : `g${i % 40}`,
      checklist: i % 8 === 0 ? [{ id: "c1", text: "x", done: true }] : [],
      createdAt: "2024-04-01T08:00:00Z",
      updatedAt: "2024-05-01T09:00:00Z",
    }),
  );
}

const tasks = makeTasks();

function seededClient(): QueryClient {
  const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, retry: false } } });
  client.setQueryData(queryKeys.allTasks(), tasks);
  client.setQueryData(queryKeys.statuses(), statuses);
  client.setQueryData(queryKeys.allDeadlines(), []);
  client.setQueryData(queryKeys.allTaskGroups(), groups);
  client.setQueryData(
    queryKeys.projects(),
    projects.map((p) => ({ ...p, imageDataUrl: "", deadlineId: null, sections: [], createdAt: "", updatedAt: "" })),
  );
  return client;
}

function Grouped() {
  const all = useAllTasks().data ?? tasks;
  const open = useMemo(() => all.filter((t) => t.doneAt === null), [all]);
  const facts = useTaskMeta(open, true);
  return <GroupedTaskList tasks={open} projectId="" facts={facts} openedId={null} empty="" />;
}

function renderSection(layout: "list" | "board", client = seededClient()) {
  useTasksLayout.setState({ layout });
  useNavigation.setState({ ...initialNavigationState(), selectedSection: "tasks" });
  return render(
    <QueryClientProvider client={client}>
      <TasksSection />
    </QueryClientProvider>,
  );
}

// What a drop does to the list before the core answers: a "Doing" card to Done, or a row moved
// between two others.
const finishOne = (list: TaskModel[]) =>
  list.map((t) => (t.id === "t1" ? { ...t, statusId: null, ...builtinStatusPatch(t, "done", "2024-06-01T09:00:00Z", (v) => v.slice(0, 10)) } : t));
const moveOne = (list: TaskModel[]) => moveInList(list, "t4", "t9", "t13");

// Ten rounds each, after one to warm up: the group layout takes about a second a round here.
const options = { iterations: 10, warmupIterations: 1, time: 0, warmupTime: 0 };

describe("10,000 tasks: board and group layout beside the list", () => {
  afterAll(() => cleanup());

  bench("list (status sections), first render — the floor", () => renderSection("list").unmount(), options);

  bench("board, first render", () => renderSection("board").unmount(), options);

  bench(
    "board, first render and one drop into Done",
    () => {
      const client = seededClient();
      const view = renderSection("board", client);
      act(() => client.setQueryData<TaskModel[]>(queryKeys.allTasks(), finishOne));
      view.unmount();
    },
    options,
  );

  bench(
    "board, first render and one page more of To do",
    () => {
      const view = renderSection("board");
      // Found by its text: asking for a button by its accessible name would time the lookup.
      const more = Array.from(
        view.container.querySelectorAll('section[aria-label="To do"] button'),
      ).find((b) => /^Show \d+ more$/.test(b.textContent ?? ""));
      if (!more) throw new Error("no Show more line in To do");
      fireEvent.click(more);
      view.unmount();
    },
    options,
  );

  bench(
    "group layout, first render",
    () => {
      const view = render(
        <QueryClientProvider client={seededClient()}>
          <Grouped />
        </QueryClientProvider>,
      );
      view.unmount();
    },
    options,
  );

  bench(
    "group layout, first render and one drop inside a bucket",
    () => {
      const client = seededClient();
      const view = render(
        <QueryClientProvider client={client}>
          <Grouped />
        </QueryClientProvider>,
      );
      act(() => client.setQueryData<TaskModel[]>(queryKeys.allTasks(), moveOne));
      view.unmount();
    },
    options,
  );
});
