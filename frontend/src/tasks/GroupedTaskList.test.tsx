import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useHeaderContent, useHeaderSearch } from "../frame/main/headerSlots";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { useTasksLayout } from "./layoutStore";
import { toTask } from "./model";
import { groupTasks, hiddenSuffix, UNGROUPED } from "./sectionModel";
import { TasksSection } from "./TasksSection";
import { installFakeCore, wireTask, type FakeCore, type WireTask } from "./testing/fakeCore";
import { layoutListRows } from "./testing/layout";
import { testClient, withClient } from "./testing/render";

const groupA = { id: "ga", projectId: "p1", name: "A" };
const groupB = { id: "gb", projectId: "p1", name: "B" };
const groupC = { id: "gc", projectId: "p2", name: "C" };

describe("group buckets", () => {
  const tasks = [
    wireTask("t1", { projectId: "p1", groupId: "gb" }),
    wireTask("t2", { projectId: "p1" }),
    wireTask("t3", { projectId: "p1", groupId: "gone" }),
    wireTask("t4", { projectId: "p1", groupId: "gb" }),
  ].map(toTask);

  it.each([
    ["a project lists its empty groups too", "p1", ["A:", "B:t1,t4"]],
    ["the personal view lists only groups with shown tasks", "", ["B:t1,t4"]],
    ["another project lists only groups with shown tasks", "p2", ["B:t1,t4", "C:"]],
  ])("%s", (_name, projectId, expected) => {
    const { ungrouped, buckets } = groupTasks(tasks, [groupA, groupB, groupC], projectId);
    expect(ungrouped.map((t) => t.id)).toEqual(["t2", "t3"]);
    const listed = buckets.map((b) => `${b.group.name}:${b.tasks.map((t) => t.id).join(",")}`);
    expect(listed).toEqual(expected);
  });

  it.each([
    [[], ""],
    [[UNGROUPED, "gb"], " (2/4 shown)"],
    [["gone"], ""],
    [[UNGROUPED, "ga", "gb", "gc"], " (0/4 shown)"],
  ])("hiding %j reads %j after Groups", (hidden, suffix) => {
    expect(hiddenSuffix(["ga", "gb", "gc"], new Set(hidden))).toBe(suffix);
  });
});

let core: FakeCore;

function HeaderContent() {
  return <div data-testid="header">{useHeaderContent((s) => s.content)}</div>;
}

async function renderGrouped(
  tasks: WireTask[],
  projectId: string | null,
  openedId: string | null = null,
) {
  core = installFakeCore(tasks);
  core.records.list_all_task_groups = [groupA, groupB];
  core.records.list_projects = [
    { id: "p1", name: "Launch", sections: null, createdAt: "", updatedAt: "" },
  ];
  useNavigation.setState({
    ...initialNavigationState(),
    selectedSection: "tasks",
    selectedProjectId: projectId,
    selectedTaskId: openedId,
  });
  const Wrapper = withClient(testClient());
  render(
    <Wrapper>
      <HeaderContent />
      <TasksSection />
    </Wrapper>,
  );
  const user = userEvent.setup();
  await user.click(within(screen.getByTestId("header")).getByRole("button", { name: /Filter/ }));
  await user.click(await screen.findByRole("button", { name: "Group" }));
  await user.keyboard("{Escape}");
  return user;
}

const bucketNames = () => screen.getAllByRole("region").map((r) => r.getAttribute("aria-label"));
const argsOf = (cmd: string) => core.shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

beforeEach(() => {
  useHeaderSearch.getState().disable();
  useTasksLayout.setState({ layout: "list" });
});

describe("the group layout", () => {
  it("shows Ungrouped, the empty group with None and the other with its rows", async () => {
    await renderGrouped(
      [
        wireTask("t1", { projectId: "p1", groupId: "gb", title: "One" }),
        wireTask("t2", { projectId: "p1", groupId: "gb", title: "Two" }),
      ],
      "p1",
    );
    await waitFor(() => expect(bucketNames()).toEqual(["Ungrouped", "A", "B"]));
    expect(within(screen.getByRole("region", { name: "A" })).getByText("None")).toBeTruthy();
    const b = screen.getByRole("region", { name: "B" });
    expect(within(b).getByText("(2)")).toBeTruthy();
    expect(within(b).getAllByRole("button", { name: /^Reorder / })).toHaveLength(2);
    expect(screen.getByRole("button", { name: "New group" })).toBeTruthy();
  });

  it("lists no group without shown tasks in the personal view and offers no New group", async () => {
    await renderGrouped([wireTask("t1", { projectId: "p1", groupId: "gb" })], null);
    await waitFor(() => expect(bucketNames()).toEqual(["Ungrouped", "B"]));
    expect(screen.queryByRole("button", { name: "New group" })).toBeNull();
  });

  it("hides buckets and counts them after Groups", async () => {
    const user = await renderGrouped([wireTask("t1", { projectId: "p1" })], "p1");
    await waitFor(() => expect(bucketNames()).toEqual(["Ungrouped", "A", "B"]));
    await user.click(screen.getByRole("button", { name: "Groups" }));
    await user.click(screen.getByRole("checkbox", { name: /Ungrouped/ }));
    await user.click(screen.getByRole("checkbox", { name: /^A/ }));
    expect(screen.getByRole("button", { name: "Groups (1/3 shown)" })).toBeTruthy();
    expect(bucketNames()).toEqual(["B"]);
  });

  it.each([
    ["its own name", "{Enter}"],
    ["spaces only", "{Control>}a{/Control}   {Enter}"],
  ])("renaming a group to %s sends nothing and shows the old name", async (_name, typed) => {
    const user = await renderGrouped([], "p1");
    await user.click(await screen.findByRole("button", { name: "A" }));
    await user.type(screen.getByRole("textbox", { name: "Group name" }), typed);
    expect(await screen.findByRole("button", { name: "A" })).toBeTruthy();
    expect(argsOf("rename_task_group")).toEqual([]);
  });

  it("renames on Escape too, deletes at once and creates a group", async () => {
    const user = await renderGrouped([], "p1");
    await user.click(await screen.findByRole("button", { name: "A" }));
    await user.type(screen.getByRole("textbox", { name: "Group name" }), "x{Escape}");
    await waitFor(() => expect(argsOf("rename_task_group")).toEqual([{ id: "ga", name: "Ax" }]));
    await user.click(screen.getByRole("button", { name: "Delete group B" }));
    expect(argsOf("delete_task_group")).toEqual([{ id: "gb" }]);
    await user.click(screen.getByRole("button", { name: "New group" }));
    await user.type(screen.getByRole("textbox", { name: "Group name…" }), "  Ops {Enter}");
    expect(argsOf("create_task_group")).toEqual([{ projectId: "p1", name: "Ops" }]);
    expect(screen.getByRole("button", { name: "New group" })).toBeTruthy();
  });
});

// jsdom lays nothing out: each row of a list gets a 44-px slot, so that a keyboard drag can
// measure where the rows are.
const layoutRows = () => layoutListRows(44, 400);

describe("a long bucket", () => {
  const sixty = Array.from({ length: 60 }, (_, i) =>
    wireTask(`t${i}`, { projectId: "p1", groupId: "gb" }),
  );
  const rowsOf = (name: string) =>
    within(screen.getByRole("region", { name })).getAllByRole("button", { name: /^Reorder / })
      .length;

  it("shows every row, with no line for more", async () => {
    await renderGrouped(sixty, "p1");
    await waitFor(() => expect(rowsOf("B")).toBeGreaterThan(10), { timeout: 5000 });
    expect(within(screen.getByRole("region", { name: "B" })).getByText("(60)")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /^Show \d+ more$/ })).toBeNull();
  });

  describe("dragging", () => {
    let restore: ReturnType<typeof layoutRows>;
    beforeEach(() => {
      restore = layoutRows();
    });
    afterEach(() => restore.mockRestore());

    it("mounts the rows near the view, and a drop names neighbours in the whole bucket", async () => {
      const user = await renderGrouped(sixty, "p1");
      await waitFor(() => expect(rowsOf("B")).toBeGreaterThan(10), { timeout: 5000 });
      expect(rowsOf("B")).toBeLessThan(60);
      // A mounted row moved one down names its neighbours among all the bucket's tasks.
      const first = within(screen.getByRole("region", { name: "B" }))
        .getAllByRole("button", { name: /^Reorder / })[0]
        .getAttribute("aria-label")!
        .slice("Reorder t".length);
      const k = Number(first);
      expect(k).toBeLessThan(50);
      const handle = screen.getByRole("button", { name: `Reorder t${k}` });
      act(() => handle.focus());
      await user.keyboard(" ");
      await user.keyboard("{ArrowDown}");
      await user.keyboard(" ");
      await waitFor(() =>
        expect(argsOf("move_task")).toEqual([
          { id: `t${k}`, afterId: `t${k + 1}`, beforeId: `t${k + 2}` },
        ]),
      );
    });
  });
});

describe("the stored layout", () => {
  it.each([
    ["board", "board"],
    ["list", "list"],
    ["grid", "list"],
  ])("a stored %j shows the %s", async (stored, shown) => {
    localStorage.setItem(
      "qd-tasks-layout",
      JSON.stringify({ state: { layout: stored }, version: 1 }),
    );
    await act(() => useTasksLayout.persist.rehydrate());
    core = installFakeCore([
      wireTask("t1", { startedAt: "2024-05-02T09:00:00Z", doneAt: "2024-05-03T09:00:00Z" }),
    ]);
    useNavigation.setState({ ...initialNavigationState(), selectedSection: "tasks" });
    const Wrapper = withClient(testClient());
    render(
      <Wrapper>
        <TasksSection />
      </Wrapper>,
    );
    // The board shows done tasks whatever the view; the list starts on open tasks.
    if (shown === "board") {
      await waitFor(() => expect(screen.getByRole("region", { name: "Done" })).toBeTruthy());
      expect(await screen.findByText("t1")).toBeTruthy();
    } else {
      expect(await screen.findByText("Nothing open")).toBeTruthy();
      expect(screen.queryByRole("region", { name: "Done" })).toBeNull();
    }
  });
});
