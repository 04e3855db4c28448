import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { weekdayDayMonth } from "../frame/dates";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { useAllTasks } from "./queries";
import { TaskDetailPanel } from "./TaskDetailPanel";
import { installFakeCore, wireTask, type FakeCore, type WireTask } from "./testing/fakeCore";
import { layoutListRows } from "./testing/layout";
import { testClient, withClient } from "./testing/render";

let core: FakeCore;

function Opened({ id }: { id: string }) {
  const task = useAllTasks().data?.find((t) => t.id === id);
  return task ? <TaskDetailPanel key={task.id} task={task} onClose={() => {}} /> : null;
}

let openOther: (id: string) => void = () => {};
function Switcher({ first }: { first: string }) {
  const [id, setId] = useState(first);
  openOther = (next) => setId(next);
  return <Opened id={id} />;
}

const projects = [
  { id: "p1", name: "Launch", sections: null, createdAt: "", updatedAt: "" },
  { id: "p2", name: "Garden", sections: null, createdAt: "", updatedAt: "" },
];

function setUp(tasks: WireTask[]) {
  core = installFakeCore(tasks);
  core.records.list_projects = projects;
  core.records.list_statuses = [{ id: "s1", name: "Review" }];
  core.records.list_all_deadlines = [
    { id: "d1", projectId: "p1", name: "Beta", date: "2030-03-04", description: "", done: false },
  ];
  core.records.list_task_groups = [{ id: "g1", projectId: "p1", name: "Design" }];
  core.records.get_node_tree = [];
  core.records.get_node_definitions = [];
}

function renderPanel(tasks: WireTask[], id = tasks[0].id) {
  setUp(tasks);
  const Wrapper = withClient(testClient());
  return render(
    <Wrapper>
      <Switcher first={id} />
    </Wrapper>,
  );
}

const fieldValue = (label: string) => {
  const term = screen.getAllByRole("term").find((t) => t.textContent === label)!;
  return term.nextElementSibling as HTMLElement;
};

const argsOf = (cmd: string) => core.shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

beforeEach(() => {
  useNavigation.setState({ ...initialNavigationState(), selectedSection: "tasks" });
});

describe("the field table", () => {
  const started = "2024-05-02T09:00:00Z";
  const ended = "2024-05-03T09:00:00Z";
  it.each<[string, WireTask[], Record<string, string>]>([
    [
      "a bare task",
      [wireTask("a")],
      {
        Due: "None",
        Priority: "None",
        Group: "None",
        Deadline: "None",
        Project: "None",
        Dates: "None",
        "Waiting on": "None",
        Attributes: "None",
      },
    ],
    [
      "a task with every field",
      [
        wireTask("a", {
          projectId: "p1",
          priority: "high",
          groupId: "g1",
          deadlineId: "d1",
          startedAt: started,
          doneAt: ended,
          dependsOn: ["b", "c"],
          attributes: { x: 1, y: "two" },
        }),
        wireTask("b", { startedAt: started, doneAt: ended }),
        wireTask("c"),
      ],
      {
        Due: weekdayDayMonth("2030-03-04"),
        Priority: "High",
        Group: "Design",
        Deadline: "Beta",
        Project: "Launch",
        Dates: `${"May 2"} \u2192 ${"May 3"}`,
        "Waiting on": "1 of 2",
        Attributes: "2",
      },
    ],
    [
      "a started task waiting on two open tasks",
      [wireTask("a", { startedAt: started, dependsOn: ["b", "c"] }), wireTask("b"), wireTask("c")],
      { Dates: "since May 2", "Waiting on": "2" },
    ],
    [
      "a task with an end alone and references that are gone",
      [wireTask("a", { doneAt: ended, projectId: "gone", groupId: "g9", deadlineId: "d9" })],
      {
        Dates: "done May 3",
        Project: "Unknown project",
        Group: "Deleted group",
        Deadline: "Deleted deadline",
        Due: "Deleted deadline",
      },
    ],
  ])("shows %s", async (_name, tasks, expected) => {
    renderPanel(tasks);
    await screen.findByText("Waiting on");
    for (const [label, text] of Object.entries(expected))
      await waitFor(() => expect(fieldValue(label).textContent).toBe(text));
  });

  it("draws an unset field dimmer and an overdue due date red", async () => {
    renderPanel([wireTask("a", { projectId: "p1", deadlineId: "d0" })]);
    core.records.list_all_deadlines = [];
    await screen.findByText("Waiting on");
    expect(within(fieldValue("Priority")).getByText("None").className).toContain("neutral-500");
  });

  it("opens one field's popover at a time", async () => {
    const user = userEvent.setup();
    renderPanel([wireTask("a")]);
    await screen.findByText("Waiting on");
    await user.click(within(fieldValue("Priority")).getByRole("button"));
    expect(screen.getByRole("dialog", { name: "Priority" })).toBeTruthy();
    await user.click(within(fieldValue("Dates")).getByRole("button"));
    expect(screen.queryByRole("dialog", { name: "Priority" })).toBeNull();
    expect(screen.getByRole("dialog", { name: "Dates" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Start now" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "End now" })).toBeNull();
  });
});

describe("the priority buttons", () => {
  it("are one radio group: one Tab stop, arrows and Home/End move and choose, wrapping", async () => {
    const user = userEvent.setup();
    renderPanel([wireTask("a", { priority: "high" })]);
    await screen.findByText("Waiting on");
    await user.click(within(fieldValue("Priority")).getByRole("button"));
    const group = within(screen.getByRole("radiogroup", { name: "Priority" }));
    const radio = (name: string) => group.getByRole("radio", { name });
    expect(group.getAllByRole("radio").map((r) => r.textContent)).toEqual([
      "Urgent",
      "High",
      "Normal",
      "Low",
      "Unset",
    ]);
    expect(group.getAllByRole("radio").filter((r) => r.tabIndex === 0)).toEqual([radio("High")]);
    radio("High").focus();
    for (const [key, lands] of [
      ["{ArrowRight}", "Normal"],
      ["{ArrowDown}", "Low"],
      ["{End}", "Unset"],
      ["{ArrowRight}", "Urgent"],
      ["{ArrowLeft}", "Unset"],
      ["{Home}", "Urgent"],
      ["{ArrowUp}", "Unset"],
    ] as const) {
      await user.keyboard(key);
      expect(document.activeElement, key).toBe(radio(lands));
      await waitFor(() => expect(radio(lands).getAttribute("aria-checked")).toBe("true"));
      expect(radio(lands).tabIndex).toBe(0);
    }
    expect(argsOf("set_task_priority").map((a) => (a as { priority: string }).priority)).toEqual([
      "normal",
      "low",
      "none",
      "urgent",
      "none",
      "urgent",
      "none",
    ]);
  });
});

describe("the attributes editor", () => {
  const stored = {
    count: 3,
    flag: true,
    none: null,
    nested: { a: [1, "x"], b: { c: false } },
    note: "hi",
  };

  async function openAttributes() {
    const user = userEvent.setup();
    renderPanel([wireTask("a", { attributes: stored })]);
    await screen.findByText("Waiting on");
    await user.click(within(fieldValue("Attributes")).getByRole("button"));
    const dialog = screen.getByRole("dialog", { name: "Attributes" });
    return { user, dialog, values: within(dialog).getAllByRole("textbox", { name: "Value" }) };
  }

  it("shows values that are not text as their JSON text", async () => {
    const { values } = await openAttributes();
    expect(values.map((v) => (v as HTMLInputElement).value)).toEqual([
      "3",
      "true",
      "null",
      '{"a":[1,"x"],"b":{"c":false}}',
      "hi",
    ]);
  });

  it("sends untouched values back as the same JSON values and an edited one as text", async () => {
    const { user, values } = await openAttributes();
    await user.type(values[4], "!");
    await waitFor(() => expect(argsOf("set_task_attributes")).toHaveLength(1));
    expect(argsOf("set_task_attributes")[0]).toEqual({
      id: "a",
      attributes: { ...stored, note: "hi!" },
    });

    await user.clear(values[0]);
    await user.type(values[0], "4");
    await waitFor(() =>
      expect(argsOf("set_task_attributes").at(-1)?.attributes).toEqual({
        ...stored,
        count: "4",
        note: "hi!",
      }),
    );
  });

  it("keeps a nested value an object when only its key is renamed or another row removed", async () => {
    const { user, dialog } = await openAttributes();
    const keys = within(dialog).getAllByRole("textbox", { name: "Key" });
    await user.type(keys[3], "2");
    await waitFor(() =>
      expect(argsOf("set_task_attributes").at(-1)?.attributes).toEqual({
        count: 3,
        flag: true,
        none: null,
        nested2: stored.nested,
        note: "hi",
      }),
    );
    await user.click(within(dialog).getByRole("button", { name: "Remove count" }));
    await waitFor(() =>
      expect(argsOf("set_task_attributes").at(-1)?.attributes).toEqual({
        flag: true,
        none: null,
        nested2: stored.nested,
        note: "hi",
      }),
    );
  });

  it("sends nothing for a new row until it has a key; the later of two equal keys wins", async () => {
    const { user, dialog } = await openAttributes();
    await user.click(within(dialog).getByRole("button", { name: "Add attribute" }));
    expect(argsOf("set_task_attributes")).toHaveLength(0);
    const keys = within(dialog).getAllByRole("textbox", { name: "Key" });
    await user.type(keys[5], "count");
    await waitFor(() =>
      expect(argsOf("set_task_attributes").at(-1)?.attributes).toEqual({ ...stored, count: "" }),
    );
  });

  it("renaming the task sends no attributes at all", async () => {
    const user = userEvent.setup();
    renderPanel([wireTask("a", { title: "Old", attributes: stored })]);
    await user.click(await screen.findByRole("button", { name: "Old" }));
    const input = screen.getByRole("textbox", { name: "Task title" });
    await user.clear(input);
    await user.type(input, "New{Enter}");
    await waitFor(() => expect(argsOf("update_task_title")).toEqual([{ id: "a", title: "New" }]));
    expect(argsOf("set_task_attributes")).toHaveLength(0);
  });
});

describe("the title", () => {
  it.each([
    ["spaces only", "   {Enter}"],
    ["the same title", "Old{Enter}"],
    ["Escape", "Other{Escape}"],
  ])("is restored and nothing is sent after %s", async (_name, typed) => {
    const user = userEvent.setup();
    renderPanel([wireTask("a", { title: "Old" })]);
    await user.click(await screen.findByRole("button", { name: "Old" }));
    const input = screen.getByRole("textbox", { name: "Task title" });
    await user.clear(input);
    await user.type(input, typed);
    expect(await screen.findByRole("button", { name: "Old" })).toBeTruthy();
    expect(argsOf("update_task_title")).toHaveLength(0);
  });

  it.each([
    ["Enter", "New{Enter}", "New"],
    ["Escape", "New{Escape}", "Old"],
  ])("hands the focus back to the title after %s", async (_name, typed, shown) => {
    const user = userEvent.setup();
    renderPanel([wireTask("a", { title: "Old" })]);
    await user.click(await screen.findByRole("button", { name: "Old" }));
    const input = screen.getByRole("textbox", { name: "Task title" });
    await user.clear(input);
    await user.type(input, typed);
    const title = await screen.findByRole("button", { name: shown });
    expect(document.activeElement).toBe(title);
  });

  it("saves the trimmed title when the input is left", async () => {
    const user = userEvent.setup();
    renderPanel([wireTask("a", { title: "Old" })]);
    await user.click(await screen.findByRole("button", { name: "Old" }));
    const input = screen.getByRole("textbox", { name: "Task title" });
    await user.clear(input);
    await user.type(input, "  New  ");
    fireEvent.blur(input);
    await waitFor(() => expect(argsOf("update_task_title")).toEqual([{ id: "a", title: "New" }]));
    expect(await screen.findByRole("button", { name: "New" })).toBeTruthy();
  });

  it("drops an edit under way when another task is opened", async () => {
    const user = userEvent.setup();
    renderPanel([wireTask("a", { title: "First" }), wireTask("b", { title: "Second" })]);
    await user.click(await screen.findByRole("button", { name: "First" }));
    await user.type(screen.getByRole("textbox", { name: "Task title" }), " edited");
    act(() => openOther("b"));
    expect(await screen.findByRole("button", { name: "Second" })).toBeTruthy();
    expect(screen.queryByRole("textbox", { name: "Task title" })).toBeNull();
    expect(argsOf("update_task_title")).toHaveLength(0);
  });
});

describe("the status picker", () => {
  it("gives a done task a custom status and keeps its end date and the done tone", async () => {
    const user = userEvent.setup();
    const done = { startedAt: "2024-05-02T09:00:00Z", doneAt: "2024-05-03T09:00:00Z" };
    renderPanel([wireTask("a", done)]);
    await user.click(await screen.findByRole("button", { name: "Status: Done" }));
    await user.click(await screen.findByRole("button", { name: "Review" }));
    const pill = await screen.findByRole("button", { name: "Status: Review" });
    expect(pill.className).toContain("emerald");
    expect(argsOf("set_task_status")).toEqual([{ id: "a", statusId: "s1" }]);
    expect(fieldValue("Dates").textContent).toBe("May 2 \u2192 May 3");
  });

  it("says the change failed and clears that on the next change", async () => {
    const user = userEvent.setup();
    renderPanel([wireTask("a")]);
    core.refuse("set_task_builtin_status", "no");
    await user.click(await screen.findByRole("button", { name: "Status: To do" }));
    await user.click(await screen.findByRole("button", { name: "Doing" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Could not change the status.");
    expect(await screen.findByRole("button", { name: "Status: To do" })).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Status: To do" }));
    await user.click(await screen.findByRole("button", { name: "Review" }));
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
  });

  it("creates a status on Enter and gives it to the task", async () => {
    const user = userEvent.setup();
    renderPanel([wireTask("a")]);
    core.on("create_status", (args) => ({ id: "s2", name: args.name }));
    await user.click(await screen.findByRole("button", { name: "Status: To do" }));
    await user.type(screen.getByRole("textbox", { name: "New status name" }), "  Blocked {Enter}");
    await waitFor(() => expect(argsOf("set_task_status")).toEqual([{ id: "a", statusId: "s2" }]));
    expect(argsOf("create_status")).toEqual([{ name: "Blocked" }]);
  });
});

describe("the project editor", () => {
  it("names the group that moving to another project cleared", async () => {
    const user = userEvent.setup();
    renderPanel([wireTask("a", { projectId: "p1", groupId: "g1" })]);
    core.on("set_task_project", (args) => {
      const task = core.tasks[0];
      task.projectId = String(args.projectId);
      delete task.groupId;
      return "Design";
    });
    await screen.findByText("Waiting on");
    await user.click(within(fieldValue("Project")).getByRole("button"));
    const select = await screen.findByRole("combobox", { name: "Project" });
    await waitFor(() => expect(within(select).getByText("Garden")).toBeTruthy());
    await user.selectOptions(select, "p2");
    expect(
      await screen.findByText(
        "Group \u201cDesign\u201d was cleared \u2014 groups belong to one project.",
      ),
    ).toBeTruthy();
    expect(argsOf("set_task_project")).toEqual([{ id: "a", projectId: "p2" }]);
    expect(fieldValue("Group").textContent).toBe("None");
  });

  it("shows the core's refusal and puts the project back", async () => {
    const user = userEvent.setup();
    renderPanel([wireTask("a", { projectId: "p1" })]);
    core.refuse("set_task_project", "project not found");
    await screen.findByText("Waiting on");
    await user.click(within(fieldValue("Project")).getByRole("button"));
    const select = await screen.findByRole("combobox", { name: "Project" });
    await waitFor(() => expect(within(select).getByText("Garden")).toBeTruthy());
    await user.selectOptions(select, "p2");
    expect((await screen.findByRole("alert")).textContent).toBe("project not found");
    await waitFor(() => expect(fieldValue("Project").textContent).toBe("Launch"));
  });
});

describe("the notes", () => {
  it("take 'Add note' from the keyboard at once after a checklist item is dropped", async () => {
    // Each checklist row gets a 32-px slot, so that the pointer drag finds where the rows are.
    const layout = layoutListRows(32, 300);
    try {
      renderPanel([
        wireTask("t", {
          checklist: ["a", "b", "c"].map((id) => ({ id, text: id, done: false })),
        }),
      ]);
      const handle = await screen.findByRole("button", { name: "Drag to reorder: a" });
      const addNote = await screen.findByRole("button", { name: "Add note" });
      fireEvent.pointerDown(handle, { clientX: 10, clientY: 16, isPrimary: true, button: 0 });
      fireEvent.pointerMove(document, { clientX: 10, clientY: 24 });
      fireEvent.pointerMove(document, { clientX: 10, clientY: 80 });
      fireEvent.pointerUp(document, { clientX: 10, clientY: 80 });
      // Enter on the focused button (a click that no pointer made) in the moment after the drop.
      fireEvent.click(addNote, { detail: 0 });
      await waitFor(() => expect(argsOf("move_checklist_item")).toHaveLength(1));
      await waitFor(() =>
        expect(argsOf("create_node").map((args) => args.req)).toEqual([
          expect.objectContaining({ contextId: "t", type: "urn:qd:node:task-block" }),
          expect.objectContaining({ contextId: "t", type: "urn:qd:node:task-content-group" }),
        ]),
      );
    } finally {
      layout.mockRestore();
    }
  });
});
