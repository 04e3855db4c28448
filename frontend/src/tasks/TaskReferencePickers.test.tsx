import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { describe, expect, it } from "vitest";
import { blockerChoices, moreBlockersText } from "./detailModel";
import { toTask, type TaskModel } from "./model";
import { useAllTasks } from "./queries";
import { TaskBlockersEditor, TaskDeadlineEditor, TaskGroupEditor } from "./TaskReferencePickers";
import { installFakeCore, wireTask, type FakeCore, type WireTask } from "./testing/fakeCore";
import { testClient, withClient } from "./testing/render";

let core: FakeCore;

function renderEditor(Editor: ComponentType<{ task: TaskModel }>, tasks: WireTask[]) {
  core = installFakeCore(tasks);
  core.records.list_projects = [
    { id: "p1", name: "Launch", sections: null, createdAt: "", updatedAt: "" },
  ];
  core.records.list_task_groups = [{ id: "g1", projectId: "p1", name: "Design" }];
  core.records.list_all_deadlines = [
    { id: "d1", projectId: "p1", name: "Beta", date: "2030-03-04", description: "", done: false },
    {
      id: "d2",
      projectId: "p2",
      name: "Other beta",
      date: "2030-03-05",
      description: "",
      done: false,
    },
  ];
  function Harness() {
    const task = useAllTasks().data?.find((t) => t.id === tasks[0].id);
    return task ? <Editor task={task} /> : null;
  }
  const Wrapper = withClient(testClient());
  render(
    <Wrapper>
      <Harness />
    </Wrapper>,
  );
}

const argsOf = (cmd: string) => core.shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const menu = (name: string) => screen.getByRole("dialog", { name });

describe("the blocker menu", () => {
  const others = (n: number, fields: (i: number) => Partial<WireTask> = () => ({})) =>
    Array.from({ length: n }, (_, i) => wireTask(`o${i}`, { title: `Other ${i}`, ...fields(i) }));

  it("lists 50 of 80 other tasks and the line for 30 more; typing narrows the count", async () => {
    const user = userEvent.setup();
    renderEditor(TaskBlockersEditor, [wireTask("me", { title: "Me" }), ...others(80)]);
    await user.click(await screen.findByRole("button", { name: "Waits on…" }));
    const list = menu("Search tasks in any project…");
    expect(within(list).getAllByRole("button")).toHaveLength(50);
    expect(within(list).getByText("30 more \u2014 keep typing to narrow")).toBeTruthy();
    await user.type(within(list).getByRole("textbox"), "Other 1");
    // Other 1 and Other 10 to Other 19
    expect(within(list).getAllByRole("button")).toHaveLength(11);
    expect(within(list).queryByText(/more \u2014/)).toBeNull();
  });

  it("lists open tasks before done ones and leaves out itself and its blockers", () => {
    const all = [
      wireTask("me", { dependsOn: ["b"] }),
      wireTask("a", { startedAt: "2024-05-02T09:00:00Z", doneAt: "2024-05-03T09:00:00Z" }),
      wireTask("b"),
      wireTask("c"),
    ].map(toTask);
    const choices = blockerChoices(all[0], all, "");
    expect(choices.listed.map((t) => t.id)).toEqual(["c", "a"]);
    expect(choices.more).toBe(0);
    expect(moreBlockersText(3)).toBe("3 more \u2014 keep typing to narrow");
  });

  it("adds the chosen task and shows the core's refusal of a cycle", async () => {
    const user = userEvent.setup();
    renderEditor(TaskBlockersEditor, [wireTask("me"), wireTask("a", { title: "Ship" })]);
    core.refuse("add_task_dependency", "dependency would create a cycle");
    await user.click(await screen.findByRole("button", { name: "Waits on…" }));
    await user.click(
      within(menu("Search tasks in any project…")).getByRole("button", { name: /Ship/ }),
    );
    expect(argsOf("add_task_dependency")).toEqual([{ id: "me", blockerId: "a" }]);
    expect((await screen.findByRole("alert")).textContent).toBe("dependency would create a cycle");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("shows a deleted blocker as such and can still remove it", async () => {
    const user = userEvent.setup();
    renderEditor(TaskBlockersEditor, [
      wireTask("me", { projectId: "p1", dependsOn: ["gone", "x"] }),
      wireTask("x", { title: "Elsewhere" }),
    ]);
    expect(await screen.findByText("Deleted task")).toBeTruthy();
    // a blocker of another project names it
    await waitFor(() => expect(screen.getByText("No project")).toBeTruthy());
    await user.click(screen.getAllByRole("button", { name: "Remove dependency" })[0]);
    expect(argsOf("remove_task_dependency")).toEqual([{ id: "me", blockerId: "gone" }]);
    await waitFor(() => expect(screen.queryByText("Deleted task")).toBeNull());
  });

  it("says when there is nothing to choose", async () => {
    const user = userEvent.setup();
    renderEditor(TaskBlockersEditor, [wireTask("me")]);
    await user.click(await screen.findByRole("button", { name: "Waits on…" }));
    expect(screen.getByText("No other tasks to depend on")).toBeTruthy();
    await user.type(screen.getByRole("textbox"), "zz");
    expect(screen.getByText("No task matches")).toBeTruthy();
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("the group menu", () => {
  it("for a task without a project shows only the reason, and No group for an old group", async () => {
    const user = userEvent.setup();
    renderEditor(TaskGroupEditor, [wireTask("me", { groupId: "g1" })]);
    await user.click(await screen.findByRole("button", { name: /Deleted group/ }));
    const list = menu("Search or create group…");
    expect(
      within(list).getByText(
        "Assign this task to a project first \u2014 groups belong to one project.",
      ),
    ).toBeTruthy();
    await user.type(within(list).getByRole("textbox"), "New{Enter}");
    expect(
      within(list)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["No group"]);
    expect(argsOf("create_task_group")).toEqual([]);
  });

  it("offers no Create for an existing name in another case, and Enter does nothing", async () => {
    const user = userEvent.setup();
    renderEditor(TaskGroupEditor, [wireTask("me", { projectId: "p1" })]);
    await user.click(await screen.findByRole("button", { name: "No group" }));
    const list = menu("Search or create group…");
    await waitFor(() => expect(within(list).getByRole("button", { name: "Design" })).toBeTruthy());
    await user.type(within(list).getByRole("textbox"), "dESIGN{Enter}");
    expect(within(list).queryByRole("button", { name: /Create/ })).toBeNull();
    expect(argsOf("create_task_group")).toEqual([]);
  });

  it("creates a group from the search text and gives it to the task", async () => {
    const user = userEvent.setup();
    renderEditor(TaskGroupEditor, [wireTask("me", { projectId: "p1" })]);
    core.on("create_task_group", (args) => ({
      id: "g2",
      projectId: args.projectId,
      name: args.name,
    }));
    await user.click(await screen.findByRole("button", { name: "No group" }));
    await user.type(screen.getByRole("textbox"), "  Ops ");
    await user.click(screen.getByRole("button", { name: 'Create "Ops"' }));
    await waitFor(() => expect(argsOf("set_task_group")).toEqual([{ id: "me", groupId: "g2" }]));
    expect(argsOf("create_task_group")).toEqual([{ projectId: "p1", name: "Ops" }]);
  });
});

describe("the menus by keyboard", () => {
  it("move by arrows, close on Escape from a choice and give the focus back to their button", async () => {
    const user = userEvent.setup();
    renderEditor(TaskGroupEditor, [wireTask("me", { projectId: "p1" })]);
    const opener = await screen.findByRole("button", { name: "No group" });
    opener.focus();
    await user.keyboard("{Enter}");
    const list = menu("Search or create group…");
    await waitFor(() => expect(within(list).getByRole("button", { name: "Design" })).toBeTruthy());
    expect(document.activeElement).toBe(within(list).getByRole("textbox"));
    await user.keyboard("{ArrowDown}");
    expect(document.activeElement).toBe(within(list).getByRole("button", { name: "Design" }));
    await user.keyboard("{ArrowDown}");
    expect(document.activeElement).toBe(within(list).getByRole("textbox"));
    await user.keyboard("{ArrowUp}{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("give the focus back to their button after a choice", async () => {
    const user = userEvent.setup();
    renderEditor(TaskGroupEditor, [wireTask("me", { projectId: "p1" })]);
    await user.click(await screen.findByRole("button", { name: "No group" }));
    await user.click(
      await within(menu("Search or create group…")).findByRole("button", { name: "Design" }),
    );
    await waitFor(() => expect(argsOf("set_task_group")).toEqual([{ id: "me", groupId: "g1" }]));
    expect(document.activeElement).toBe(await screen.findByRole("button", { name: "Design" }));
  });
});

describe("the deadline menu", () => {
  it("lists only the deadlines of the task's project", async () => {
    const user = userEvent.setup();
    renderEditor(TaskDeadlineEditor, [wireTask("me", { projectId: "p1" })]);
    await user.click(await screen.findByRole("button", { name: "No deadline" }));
    const list = menu("Search deadlines…");
    await waitFor(() => expect(within(list).getByText("Beta")).toBeTruthy());
    expect(within(list).queryByText("Other beta")).toBeNull();
    await user.type(within(list).getByRole("textbox"), "gamma");
    expect(within(list).getByText("No matches")).toBeTruthy();
  });

  it("for a task without a project shows the reason", async () => {
    const user = userEvent.setup();
    renderEditor(TaskDeadlineEditor, [wireTask("me")]);
    await user.click(await screen.findByRole("button", { name: "No deadline" }));
    expect(
      screen.getByText(
        "Assign this task to a project first \u2014 deadlines belong to one project.",
      ),
    ).toBeTruthy();
    expect(within(menu("Search deadlines…")).queryAllByRole("button")).toEqual([]);
  });
});
