import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { checklistDropIndex, checklistProgress } from "./checklistModel";
import { useAllTasks } from "./queries";
import { TaskChecklist } from "./TaskChecklist";
import { installFakeCore, wireTask, type FakeCore } from "./testing/fakeCore";
import { layoutListRows } from "./testing/layout";
import { testClient, withClient } from "./testing/render";

let core: FakeCore;

function Checklist() {
  const task = useAllTasks().data?.find((t) => t.id === "t");
  return task ? <TaskChecklist task={task} /> : <p>loading</p>;
}

type Item = { id: string; text: string; done: boolean };
const item = (id: string, done = false): Item => ({ id, text: id, done });

function renderChecklist(items: Item[]) {
  core = installFakeCore([wireTask("t", { checklist: items })]);
  const Wrapper = withClient(testClient());
  render(
    <Wrapper>
      <Checklist />
    </Wrapper>,
  );
}

const shownOrder = () =>
  screen.queryAllByRole("checkbox").map((box) => box.getAttribute("aria-label"));
const ticked = () =>
  screen.queryAllByRole("checkbox").map((box) => (box as HTMLInputElement).checked);
const argsOf = (cmd: string) => core.shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

// jsdom lays nothing out: each row of the list gets a 32-px slot, so the keyboard drag can
// measure where the rows are.
const ROW = 32;
let layout: { mockRestore: () => void } | undefined;
beforeEach(() => {
  layout = layoutListRows(ROW, 300);
});
afterEach(() => layout?.mockRestore());

async function keyboardDrag(text: string, steps: number) {
  const user = userEvent.setup();
  const handle = screen.getByRole("button", { name: `Drag to reorder: ${text}` });
  act(() => handle.focus());
  await user.keyboard(" ");
  for (let i = 0; i < steps; i++) await user.keyboard("{ArrowDown}");
  await user.keyboard(" ");
}

describe("checklist figures", () => {
  it.each([
    [[], { done: 0, total: 0, complete: false }],
    [
      [item("a", true), item("b"), item("c", true), item("d")],
      { done: 2, total: 4, complete: false },
    ],
    [[item("a", true)], { done: 1, total: 1, complete: true }],
  ])("counts %j", (items, expected) => {
    expect(checklistProgress(items)).toEqual(expected);
  });

  it.each([
    ["onto a later item", "a", "c", 2],
    ["onto an earlier item", "c", "a", 0],
    ["onto itself", "b", "b", null],
    ["onto no known item", "a", "x", null],
  ])("drops %s", (_name, dragged, target, expected) => {
    expect(checklistDropIndex(["a", "b", "c"], dragged, target)).toBe(expected);
  });
});

describe("the checklist", () => {
  it("starts as one button; pressing it focuses the input, and the first item brings the heading", async () => {
    const user = userEvent.setup();
    renderChecklist([]);
    const open = await screen.findByRole("button", { name: "Add checklist item" });
    expect(screen.queryByRole("region", { name: "Checklist" })).toBeNull();
    await user.click(open);
    const input = screen.getByRole("textbox", { name: "Add checklist item" });
    expect(document.activeElement).toBe(input);
    expect(screen.queryByText("Checklist")).toBeNull();
    await user.type(input, "  Buy milk {Enter}");
    await screen.findByRole("checkbox", { name: "Buy milk" });
    expect(argsOf("add_checklist_item")).toEqual([{ taskId: "t", text: "Buy milk" }]);
    expect(screen.getByText("Checklist")).toBeTruthy();
    expect(screen.getByText("0 of 1")).toBeTruthy();
    expect(document.activeElement).toBe(input);
  });

  it("shows 2 of 4 with the bar half filled", async () => {
    renderChecklist([item("a", true), item("b"), item("c", true), item("d")]);
    expect(await screen.findByText("2 of 4")).toBeTruthy();
    expect(screen.getByTestId("checklist-progress").style.width).toBe("50%");
  });

  it("puts the typed text back when adding fails", async () => {
    const user = userEvent.setup();
    renderChecklist([item("a")]);
    core.refuse("add_checklist_item", "text cannot be empty");
    const input = await screen.findByRole("textbox", { name: "Add checklist item" });
    await user.type(input, " Call {Enter}");
    expect((await screen.findByRole("alert")).textContent).toBe("text cannot be empty");
    expect((input as HTMLInputElement).value).toBe("Call");
  });

  it.each([
    ["clearing the text and pressing Enter deletes the item", "{Enter}", "delete_checklist_item"],
    ["Escape after a change sends nothing", "changed{Escape}", null],
  ])("%s", async (_name, typed, command) => {
    const user = userEvent.setup();
    renderChecklist([item("a"), item("b")]);
    await user.click(await screen.findByRole("button", { name: "Edit: a" }));
    const input = screen.getByRole("textbox", { name: "Item text" });
    await user.clear(input);
    await user.type(input, typed);
    const checklistCalls = () => core.sent().filter((c) => c.includes("checklist"));
    if (command === null) {
      expect(await screen.findByRole("button", { name: "Edit: a" })).toBeTruthy();
      expect(checklistCalls()).toEqual([]);
    } else {
      await waitFor(() => expect(shownOrder()).toEqual(["b"]));
      expect(checklistCalls()).toEqual([command]);
    }
  });

  it("renames once on Enter, not again when the input is then left", async () => {
    const user = userEvent.setup();
    renderChecklist([item("a")]);
    await user.click(await screen.findByRole("button", { name: "Edit: a" }));
    const input = screen.getByRole("textbox", { name: "Item text" });
    await user.type(input, "x {Enter}");
    fireEvent.blur(input);
    await screen.findByRole("button", { name: "Edit: ax" });
    expect(argsOf("rename_checklist_item")).toEqual([{ taskId: "t", itemId: "a", text: "ax" }]);
  });

  it("dragging the first of three onto the third sends index 2 and shows second, third, first", async () => {
    renderChecklist([item("first"), item("second"), item("third")]);
    await screen.findByRole("checkbox", { name: "first" });
    await keyboardDrag("first", 2);
    await waitFor(() => expect(argsOf("move_checklist_item")).toHaveLength(1));
    expect(argsOf("move_checklist_item")[0]).toEqual({ taskId: "t", itemId: "first", toIndex: 2 });
    await waitFor(() => expect(shownOrder()).toEqual(["second", "third", "first"]));
  });
});

describe("quick changes of one checklist", () => {
  it("reach the core one after another, in the order they were made", async () => {
    const user = userEvent.setup();
    renderChecklist([item("a"), item("b"), item("c")]);
    await screen.findByRole("checkbox", { name: "a" });
    const release = core.hold("set_checklist_item_done");
    await user.click(screen.getByRole("checkbox", { name: "a" }));
    await user.click(screen.getByRole("checkbox", { name: "b" }));
    expect(ticked()).toEqual([true, true, false]);
    expect(core.sent().filter((c) => c.includes("checklist"))).toEqual(["set_checklist_item_done"]);
    release();
    await waitFor(() =>
      expect(core.sent().filter((c) => c.includes("checklist"))).toEqual([
        "set_checklist_item_done",
        "set_checklist_item_done",
      ]),
    );
    expect(argsOf("set_checklist_item_done").map((a) => a.itemId)).toEqual(["a", "b"]);
  });

  it.each([
    [
      "two refused ticks leave both unticked",
      async (user: ReturnType<typeof userEvent.setup>) => {
        const release = core.hold("set_checklist_item_done");
        core.refuse("set_checklist_item_done", "not found");
        await user.click(screen.getByRole("checkbox", { name: "a" }));
        await user.click(screen.getByRole("checkbox", { name: "b" }));
        release();
      },
      ["a", "b", "c"],
      [false, false, false],
    ],
    [
      "a refused tick keeps the move after it",
      async (user: ReturnType<typeof userEvent.setup>) => {
        const release = core.hold("set_checklist_item_done");
        core.refuse("set_checklist_item_done", "not found");
        await user.click(screen.getByRole("checkbox", { name: "a" }));
        await keyboardDrag("a", 2);
        release();
      },
      ["b", "c", "a"],
      [false, false, false],
    ],
    [
      "a refused move after a tick keeps the tick",
      async (user: ReturnType<typeof userEvent.setup>) => {
        core.refuse("move_checklist_item", "not found");
        await user.click(screen.getByRole("checkbox", { name: "b" }));
        await keyboardDrag("a", 2);
      },
      ["a", "b", "c"],
      [false, true, false],
    ],
  ])("undo exactly what failed: %s", async (_name, act, order, done) => {
    const user = userEvent.setup();
    renderChecklist([item("a"), item("b"), item("c")]);
    await screen.findByRole("checkbox", { name: "a" });
    // A refetch after each change that fails too must not leave anything but the undo shown.
    core.refuse("list_tasks", "busy");
    await act(user);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("not found"));
    await waitFor(() => {
      expect(shownOrder()).toEqual(order);
      expect(ticked()).toEqual(done);
    });
  });
});
