import {
  act,
  configure,
  fireEvent,
  render,
  renderHook,
  screen,
  within,
} from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import type { ProjectModel } from "../projects/model";
import { testClient, withClient } from "../tasks/testing/render";
import { toTask, type TaskModel } from "../tasks/model";
import {
  buildProjectCard,
  DEFAULT_OVERVIEW_FILTERS,
  gatherOverview,
  reminderItem,
  type OverviewFilters,
} from "./model";
import { OverviewScreen } from "./OverviewScreen";
import { useOverviewFilters } from "./useOverviewFilters";

configure({ asyncUtilTimeout: 5000 });

let core: CommandShell;
beforeAll(() => {
  core = installCommandShell();
});

const project = (id: string, name: string): ProjectModel => ({
  id,
  name,
  imageDataUrl: "",
  deadlineId: null,
  sections: [],
  createdAt: "",
  updatedAt: "",
});
const task = (id: string, fields: Record<string, unknown> = {}): TaskModel =>
  toTask({ id, title: id, projectId: "p1", ...fields });
const WINDOWS = { reminderDays: 7, deadlineDays: 7 };

function cardOf(tasks: TaskModel[], filters: OverviewFilters = DEFAULT_OVERVIEW_FILTERS) {
  const gathered = gatherOverview([project("p1", "Apollo")], tasks, [], [], [], filters);
  return buildProjectCard(gathered.groups[0]!, filters.kind, WINDOWS, [], new Date());
}

describe("the cards' lists", () => {
  it.each([
    {
      priorities: ["low", "urgent", "none", "urgent"],
      listed: ["t1", "t3", "t0", "t2"],
    },
    { priorities: ["none", "normal", "high", "HIGH"], listed: ["t2", "t1", "t0", "t3"] },
    { priorities: ["normal", "normal", "normal"], listed: ["t0", "t1", "t2"] },
  ])("tasks of priorities $priorities are listed $listed", ({ priorities, listed }) => {
    const card = cardOf(priorities.map((priority, i) => task(`t${i}`, { priority })));
    expect(card!.topTasks.map((t) => t.task.id)).toEqual(listed);
  });

  it("reminders are labelled by their band", () => {
    const now = new Date(2030, 4, 10, 12, 0);
    const at = (d: Date) => d.toISOString();
    const reminder = (triggerAt: string, dismissed = false) => ({
      id: "r",
      projectId: "p1",
      contextId: null,
      contextType: null,
      message: "",
      triggerAt,
      dismissed,
      createdAt: "",
    });
    const yesterday = reminderItem(reminder(at(new Date(2030, 4, 9, 9, 0))), 7, now);
    expect([yesterday.band, yesterday.label, yesterday.title]).toEqual([
      "overdue",
      "1 day overdue",
      "No message",
    ]);
    const soon = reminderItem(reminder(at(new Date(2030, 4, 10, 14, 5))), 7, now);
    expect([soon.band, soon.label]).toEqual(["soon", "Today, 14:05"]);
    const dismissed = reminderItem(reminder(at(new Date(2030, 4, 9, 9, 0)), true), 7, now);
    expect([dismissed.finished, dismissed.label]).toEqual([true, "Dismissed"]);
  });

  it("with the priority filter high only high tasks are listed, but the open count is all", () => {
    const tasks = ["high", "low", "high", "urgent"].map((priority, i) =>
      task(`t${i}`, { priority }),
    );
    const card = cardOf(tasks, { ...DEFAULT_OVERVIEW_FILTERS, priority: "high" });
    expect([card!.topTasks.length, card!.openCount]).toEqual([2, 4]);
  });
});

// --- the whole screen ---------------------------------------------------------------------------

interface Stored {
  filters: { projectFilter: string; resourceType: string; priorityFilter: string } | Error;
  tasks: Record<string, unknown>[];
}
let stored: Stored;

beforeEach(() => {
  core.calls.length = 0;
  stored = {
    filters: { projectFilter: "all", resourceType: "all", priorityFilter: "all" },
    tasks: [],
  };
  useNavigation.setState({ ...initialNavigationState(), selectedSection: "overview" });
  core.answer("get_overview_filters", () => {
    if (stored.filters instanceof Error) throw stored.filters.message;
    return stored.filters;
  });
  core.answer("save_overview_filters", () => null);
  core.answer("list_projects", () => [
    project("p1", "Apollo"),
    project("p2", "Borealis with a name long enough to be cut"),
  ]);
  core.answer("list_tasks", () => stored.tasks);
  core.answer("list_reminders", () => []);
  core.answer("list_all_deadlines", () => []);
  core.answer("get_due_windows", () => WINDOWS);
  core.answer("list_statuses", () => []);
  core.answer("list_topics", () => []);
});
afterEach(() => {
  vi.useRealTimers();
});

function show() {
  const Wrapper = withClient(testClient());
  return render(
    <Wrapper>
      <OverviewScreen />
    </Wrapper>,
  );
}

const saves = () => core.commandsNamed("save_overview_filters");

describe("the overview screen", () => {
  it("shows three top tasks of four, urgent first, and one more behind a button", async () => {
    stored.tasks = ["low", "urgent", "none", "urgent"].map((priority, i) => ({
      id: `t${i}`,
      title: `Task ${i} ${priority}`,
      projectId: "p1",
      priority,
    }));
    show();
    const card = await screen.findByRole("article", { name: "Apollo" });
    const rows = () =>
      within(within(card).getByRole("region", { name: "Top tasks" }))
        .getAllByRole("listitem")
        .map((li) => li.textContent);
    expect(rows()).toEqual(["Task 1 urgentUrgent", "Task 3 urgentUrgent", "Task 0 lowLow"]);
    fireEvent.click(within(card).getByRole("button", { name: "1 more" }));
    expect(rows()).toHaveLength(4);
    expect(rows()[3]).toBe("Task 2 noneUnset");
    expect(within(card).getByRole("button", { name: "All 4 tasks" })).toBeTruthy();
    expect(
      await screen.findByText(
        (_, el) => el?.tagName === "P" && el.textContent === "1 project · 4 open tasks · 0 overdue",
      ),
    ).toBeTruthy();
  });

  it("a saved project filter naming a deleted project shows all and is written back as it was", async () => {
    stored.filters = { projectFilter: "gone", resourceType: "tasks", priorityFilter: "all" };
    stored.tasks = [
      { id: "a", title: "In Apollo", projectId: "p1" },
      { id: "b", title: "In Borealis", projectId: "p2" },
    ];
    show();
    const filters = await screen.findByRole("group", { name: "Filters" });
    expect(within(filters).getByRole("combobox", { name: "Project" }).textContent).toBe(
      "All projects",
    );
    expect(await screen.findByRole("article", { name: "Apollo" })).toBeTruthy();
    expect(screen.getByRole("article", { name: /^Borealis/ })).toBeTruthy();
    await vi.waitFor(() => expect(saves()).toHaveLength(1));
    expect(saves()[0]).toEqual({
      projectFilter: "gone",
      resourceType: "tasks",
      priorityFilter: "all",
    });
    // Another filter changed: the project filter the user did not touch is kept.
    fireEvent.click(within(filters).getByRole("button", { name: "Deadlines" }));
    await vi.waitFor(() => expect(saves()).toHaveLength(2));
    expect(saves()[1]).toEqual({
      projectFilter: "gone",
      resourceType: "deadlines",
      priorityFilter: "all",
    });
  });
});

describe("what the grid says", () => {
  it.each([
    { projects: [], tasks: [], kind: "all", says: "No projects yet" },
    {
      projects: [project("p1", "Apollo")],
      tasks: [{ id: "a", title: "A", projectId: "p1" }],
      kind: "reminders",
      says: "Nothing matches these filters",
    },
  ])("$says", async ({ projects, tasks, kind, says }) => {
    stored.filters = { projectFilter: "all", resourceType: kind, priorityFilter: "all" };
    stored.tasks = tasks;
    core.answer("list_projects", () => projects);
    show();
    expect(await screen.findByText(says)).toBeTruthy();
    expect(screen.queryAllByRole("article")).toHaveLength(0);
  });

  it("a project with only closed topics still gets a card", async () => {
    core.answer("list_topics", (args) =>
      args.projectId === "p1"
        ? [{ id: "tp", projectId: "p1", name: "", state: "closed", createdAt: "", updatedAt: "" }]
        : [],
    );
    show();
    const card = await screen.findByRole("article", { name: "Apollo" });
    expect(within(card).getByRole("button", { name: "Untitled" })).toBeTruthy();
    expect(screen.queryByRole("article", { name: /^Borealis/ })).toBeNull();
  });

  it.each([
    { kind: "deadlines", priority: "all", select: false },
    { kind: "deadlines", priority: "high", select: true },
    { kind: "tasks", priority: "all", select: true },
  ])("with the kind $kind and priority $priority the priority select shows: $select", async (c) => {
    stored.filters = { projectFilter: "all", resourceType: c.kind, priorityFilter: c.priority };
    show();
    const filters = await screen.findByRole("group", { name: "Filters" });
    expect(within(filters).queryByRole("combobox", { name: "Task priority" }) !== null).toBe(
      c.select,
    );
  });
});

describe("saving the filters", () => {
  const renderFilters = async () => {
    const view = renderHook(() => useOverviewFilters());
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    return view;
  };

  it("writes three changes within 300 ms once, 400 ms after the last", async () => {
    vi.useFakeTimers();
    const { result } = await renderFilters();
    expect(result.current.loaded).toBe(true);
    // Once right after loading.
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(saves()).toHaveLength(1);
    act(() => result.current.patch({ kind: "tasks" }));
    await act(() => vi.advanceTimersByTimeAsync(150));
    act(() => result.current.patch({ kind: "topics" }));
    await act(() => vi.advanceTimersByTimeAsync(150));
    act(() => result.current.patch({ kind: "reminders" }));
    await act(() => vi.advanceTimersByTimeAsync(399));
    expect(saves()).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(saves()).toHaveLength(2);
    expect(saves()[1]).toEqual({
      projectFilter: "all",
      resourceType: "reminders",
      priorityFilter: "all",
    });
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(saves()).toHaveLength(2);
  });

  it("after a failed read writes nothing until the user changes a filter", async () => {
    vi.useFakeTimers();
    vi.spyOn(console, "error").mockImplementation(() => {});
    stored.filters = new Error("settings file unreadable");
    const { result } = await renderFilters();
    expect(result.current.loaded).toBe(true);
    expect(result.current.filters).toEqual(DEFAULT_OVERVIEW_FILTERS);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(saves()).toHaveLength(0);
    act(() => result.current.patch({ priority: "high" }));
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(saves()).toEqual([
      { projectFilter: "all", resourceType: "all", priorityFilter: "high" },
    ]);
  });

  it("leaving the screen cancels a save that has not started", async () => {
    vi.useFakeTimers();
    const { result, unmount } = await renderFilters();
    await act(() => vi.advanceTimersByTimeAsync(400));
    act(() => result.current.patch({ kind: "tasks" }));
    await act(() => vi.advanceTimersByTimeAsync(200));
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(saves()).toHaveLength(1);
  });
});
