import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { boardColumns, boardDropIntent } from "./boardModel";
import { toTask } from "./model";
import { useAllTasks, useStatuses } from "./queries";
import { TaskBoard } from "./TaskBoard";
import { taskMetaMap } from "./taskMeta";
import { installFakeCore, wireTask, type FakeCore, type WireTask } from "./testing/fakeCore";
import { testClient, withClient } from "./testing/render";

const started = "2024-05-02T09:00:00Z";
const doneOn = (day: number) => ({
  startedAt: started,
  doneAt: `2024-05-${String(day).padStart(2, "0")}T09:00:00Z`,
});

const fixture = [
  wireTask("t1"),
  wireTask("t2"),
  wireTask("g1", { startedAt: started }),
  wireTask("g2", { startedAt: started }),
  wireTask("g3", { startedAt: started, statusId: "s1" }),
  wireTask("d1", doneOn(3)),
  wireTask("d2", doneOn(9)),
].map(toTask);

describe("board columns", () => {
  // 60 tasks to do and one doing.
  const long = [
    ...Array.from({ length: 60 }, (_, i) => wireTask(`t${i}`)),
    wireTask("g1", { startedAt: started }),
  ].map(toTask);
  it.each([
    ["onto the last card drawn", "t0", "t49", { kind: "reorder", afterId: "t49", beforeId: "t50" }],
    [
      "from below onto the last card drawn",
      "t55",
      "t49",
      { kind: "reorder", afterId: "t48", beforeId: "t49" },
    ],
    [
      "from another column onto the last card drawn",
      "g1",
      "t49",
      { kind: "status", status: "todo" },
    ],
  ] as const)(
    "a drop in a long column %s lands among all its tasks",
    (_name, dragged, target, expected) => {
      expect(boardDropIntent(boardColumns(long), dragged, target)).toEqual(expected);
    },
  );

  it("puts each task in the column of its dates, the done one latest first", () => {
    const columns = boardColumns(fixture);
    expect(columns.map((c) => [c.label, c.ordering, c.tasks.map((t) => t.id)] as const)).toEqual([
      ["To do", "manual", ["t1", "t2"]],
      ["Doing", "manual", ["g1", "g2", "g3"]],
      ["Done", "doneDate", ["d2", "d1"]],
    ]);
  });

  it.each([
    ["no target", "t1", null, null],
    [
      "a card onto the empty area of another column",
      "t1",
      "column:done",
      { kind: "status", status: "done" },
    ],
    ["a card onto a card of another column", "d1", "g2", { kind: "status", status: "doing" }],
    ["a custom-status card onto To do", "g3", "t2", { kind: "status", status: "todo" }],
    ["a done card onto another done card", "d1", "d2", null],
    ["a card onto itself", "g1", "g1", null],
    ["a card onto its own column's area", "g1", "column:doing", null],
    [
      "the last Doing card onto the first",
      "g3",
      "g1",
      { kind: "reorder", afterId: "", beforeId: "g1" },
    ],
    [
      "the first To do card onto the second",
      "t1",
      "t2",
      { kind: "reorder", afterId: "t2", beforeId: "" },
    ],
    ["a card between two others", "g1", "g2", { kind: "reorder", afterId: "g2", beforeId: "g3" }],
    ["an unknown card", "x", "g1", null],
  ] as const)("drop intent of %s", (_name, dragged, target, expected) => {
    expect(boardDropIntent(boardColumns(fixture), dragged, target)).toEqual(expected);
  });
});

let core: FakeCore;

function Board({
  message = null,
  openedId = null,
}: {
  message?: string | null;
  openedId?: string | null;
}) {
  const tasks = useAllTasks().data ?? [];
  const statuses = useStatuses().data ?? [];
  const facts = taskMetaMap(
    tasks,
    { statuses, deadlines: [], projects: [], personal: false, now: new Date() },
    tasks,
  );
  return <TaskBoard tasks={tasks} facts={facts} openedId={openedId} message={message} />;
}

function renderBoard(
  tasks: WireTask[],
  message: string | null = null,
  openedId: string | null = null,
) {
  core = installFakeCore(tasks);
  core.records.list_statuses = [{ id: "s1", name: "Review" }];
  const Wrapper = withClient(testClient());
  render(
    <Wrapper>
      <Board message={message} openedId={openedId} />
    </Wrapper>,
  );
}

const cardsOf = (label: string) =>
  Array.from(screen.getByRole("region", { name: label }).querySelectorAll("[data-task-id]")).map(
    (c) => c.getAttribute("data-task-id"),
  );

describe("the board", () => {
  it("shows 10 of 12 done cards with a line for 2 more, and every card of the others", async () => {
    const user = userEvent.setup();
    renderBoard([
      ...Array.from({ length: 12 }, (_, i) => wireTask(`d${i}`, doneOn(i + 1))),
      ...Array.from({ length: 14 }, (_, i) => wireTask(`t${i}`)),
    ]);
    // 26 cards take a while to draw on a busy machine.
    await waitFor(() => expect(cardsOf("Done")).toHaveLength(10), { timeout: 5000 });
    expect(cardsOf("To do")).toHaveLength(14);
    expect(within(screen.getByRole("region", { name: "Done" })).getByText("12")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Show 2 more" }));
    expect(cardsOf("Done")).toHaveLength(12);
    expect(document.activeElement?.textContent).toBe("d1");
  });

  it("shows a custom status's name on its card in the column of its dates", async () => {
    renderBoard([wireTask("a", { title: "Polish", startedAt: started, statusId: "s1" })]);
    await waitFor(() => expect(cardsOf("Doing")).toEqual(["a"]));
    const card = screen.getByRole("region", { name: "Doing" });
    await waitFor(() => expect(within(card).getByText("Review")).toBeTruthy());
  });

  it("shows the section's message over the columns", async () => {
    renderBoard([], "No tasks yet");
    expect(await screen.findByText("No tasks yet")).toBeTruthy();
    expect(screen.getAllByRole("region")).toHaveLength(3);
  });

  it("shows every card of a long To do column, with no line for more", async () => {
    renderBoard(Array.from({ length: 60 }, (_, i) => wireTask(`t${i}`)));
    await waitFor(() => expect(cardsOf("To do")).toHaveLength(60), { timeout: 5000 });
    expect(cardsOf("To do")).toEqual(Array.from({ length: 60 }, (_, i) => `t${i}`));
    expect(screen.queryByRole("button", { name: /^Show \d+ more$/ })).toBeNull();
  });

  it("mounts only the cards near the view of a very long column", async () => {
    renderBoard(Array.from({ length: 1000 }, (_, i) => wireTask(`t${i}`)));
    await waitFor(() => expect(cardsOf("To do")[0]).toBe("t0"), { timeout: 5000 });
    expect(cardsOf("To do").length).toBeLessThan(200);
    expect(within(screen.getByRole("region", { name: "To do" })).getByText("1000")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /^Show \d+ more$/ })).toBeNull();
  });

  it.each([
    ["Done", "t30", 31, doneOn(5)],
    ["Done", "t3", 10, doneOn(5)],
  ])("draws the %s column down to the opened task %s", async (label, opened, drawn, dates) => {
    renderBoard(
      Array.from({ length: 80 }, (_, i) => wireTask(`t${i}`, dates)),
      null,
      opened,
    );
    await waitFor(() => expect(cardsOf(label)).toHaveLength(drawn), { timeout: 5000 });
  });
});

describe("a keyboard move on the board", () => {
  it("keeps the focus on the moved card's handle in its new column", async () => {
    // The columns side by side, 300 px wide, each card 44 px high under the one before.
    const rect = (left: number, top: number) =>
      ({
        left,
        top,
        right: left + 280,
        bottom: top + 44,
        width: 280,
        height: 44,
        x: left,
        y: top,
      }) as DOMRect;
    const original = Element.prototype.getBoundingClientRect;
    Element.prototype.getBoundingClientRect = function (this: Element) {
      const column = this.closest("section[aria-label]");
      const columns = Array.from(document.querySelectorAll("section[aria-label]"));
      const left = Math.max(0, columns.indexOf(column as Element)) * 300;
      const card = this.closest("[data-task-id]");
      if (!card) return { ...rect(left, 0), bottom: 600, height: 600 } as DOMRect;
      return rect(left, 40 + Number(card.getAttribute("data-index") ?? 0) * 52);
    };
    try {
      const user = userEvent.setup();
      renderBoard([wireTask("t1"), wireTask("g1", { startedAt: "2024-05-01T09:00:00Z" })]);
      const handle = await screen.findByRole("button", { name: "Move t1" });
      handle.focus();
      await user.keyboard(" ");
      await user.keyboard("{ArrowRight}");
      await user.keyboard(" ");
      await waitFor(() => expect(cardsOf("Doing")).toContain("t1"));
      await waitFor(() =>
        expect(document.activeElement).toBe(screen.getByRole("button", { name: "Move t1" })),
      );
    } finally {
      Element.prototype.getBoundingClientRect = original;
    }
  });
});
