import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { toTask } from "./model";
import { SortableTaskList } from "./SortableTaskList";
import { taskMetaMap } from "./taskMeta";
import { installFakeCore, wireTask, type FakeCore } from "./testing/fakeCore";
import { layoutListRows } from "./testing/layout";
import { testClient, withClient } from "./testing/render";

// jsdom lays nothing out: give each row of the list a 44-px slot so the keyboard drag can
// measure where the rows are.
const ROW = 44;
const layoutRows = () => layoutListRows(ROW, 400);

let core: FakeCore;
let restore: ReturnType<typeof layoutRows>;
beforeEach(() => {
  restore = layoutRows();
});
afterEach(() => restore.mockRestore());

function renderList(ids: string[], title: (id: string) => string = (id) => id) {
  core = installFakeCore(ids.map((id) => wireTask(id, { title: title(id) })));
  const tasks = ids.map((id) => toTask(wireTask(id, { title: title(id) })));
  const facts = taskMetaMap(
    tasks,
    { statuses: [], deadlines: [], projects: [], personal: false, now: new Date() },
    tasks,
  );
  const Wrapper = withClient(testClient());
  render(
    <Wrapper>
      <SortableTaskList tasks={tasks} facts={facts} openedId={null} />
    </Wrapper>,
  );
}

async function keyboardDrag(title: string, key: "{ArrowUp}" | "{ArrowDown}", steps: number) {
  const user = userEvent.setup();
  const handle = screen.getByRole("button", { name: `Reorder ${title}` });
  act(() => handle.focus());
  await user.keyboard(" ");
  for (let i = 0; i < steps; i++) await user.keyboard(key);
  await user.keyboard(" ");
}

describe("dragging rows", () => {
  it.each([
    ["the third onto the first", "c", "{ArrowUp}", 2, { id: "c", afterId: "", beforeId: "a" }],
    ["the first onto the third", "a", "{ArrowDown}", 2, { id: "a", afterId: "c", beforeId: "d" }],
  ] as const)("sends the move of %s", async (_name, title, key, steps, args) => {
    renderList(["a", "b", "c", "d"]);
    await keyboardDrag(title, key, steps);
    await waitFor(() => expect(core.sent()).toContain("move_task"));
    expect(core.shell.calls.find((c) => c.cmd === "move_task")?.args).toEqual(args);
  });
});

describe("what a drag says to a screen reader", () => {
  it("names the tasks by their titles, never by their ids", async () => {
    const titles: Record<string, string> = {
      "9f6995e7-a": "Write notes",
      "9f6995e7-b": "Call Ada",
      "9f6995e7-c": "Ship",
    };
    renderList(Object.keys(titles), (id) => titles[id]);
    const said: string[] = [];
    const region = () => document.querySelector('[role="status"][aria-live]');
    await waitFor(() => expect(region()).not.toBeNull());
    new MutationObserver(() => {
      const text = region()?.textContent ?? "";
      if (text !== "" && said.at(-1) !== text) said.push(text);
    }).observe(region()!, { childList: true, subtree: true, characterData: true });
    await keyboardDrag("Ship", "{ArrowUp}", 1);
    await waitFor(() => expect(said.at(-1)).toBe("Ship was dropped over Call Ada."));
    expect(said).toContain("Picked up Ship.");
    expect(said).toContain("Ship is over Call Ada.");
    expect(
      screen.getByRole("button", { name: "Reorder Ship" }).getAttribute("aria-describedby"),
    ).toBeTruthy();
    expect(document.body.textContent).not.toContain("9f6995e7");
  });
});
