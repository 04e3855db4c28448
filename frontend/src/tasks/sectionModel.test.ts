import { describe, expect, it } from "vitest";
import { toTask, resolveTaskStatus, type TaskModel } from "./model";
import {
  clampTaskPanelWidth,
  emptyMessage,
  neighboursAfterMove,
  statusSections,
  visibleCount,
} from "./sectionModel";

const task = (id: string, fields: Partial<TaskModel> = {}): TaskModel => ({
  ...toTask({ id, title: id }),
  ...fields,
});
const started = "2024-05-01T09:00:00Z";

describe("neighboursAfterMove", () => {
  const rows = ["a", "b", "c", "d"];
  it.each([
    ["third onto first", "c", "a", { afterId: "", beforeId: "a" }],
    ["first onto third", "a", "c", { afterId: "c", beforeId: "d" }],
    ["first onto last", "a", "d", { afterId: "d", beforeId: "" }],
    ["last onto second", "d", "b", { afterId: "a", beforeId: "b" }],
    ["second onto third", "b", "c", { afterId: "c", beforeId: "d" }],
  ])("%s", (_name, dragged, target, expected) => {
    expect(neighboursAfterMove(rows, dragged, target)).toEqual(expected);
  });

  it("sends an empty beforeId when the first of three lands on the last", () => {
    expect(neighboursAfterMove(["a", "b", "c"], "a", "c")).toEqual({ afterId: "c", beforeId: "" });
  });

  it.each([
    ["onto itself", "b", "b"],
    ["an unknown dragged row", "x", "a"],
    ["an unknown target", "a", "x"],
  ])("no move %s", (_name, dragged, target) => {
    expect(neighboursAfterMove(rows, dragged, target)).toBeNull();
  });
});

describe("statusSections", () => {
  const statuses = [
    { id: "s2", name: "Blocked" },
    { id: "s1", name: "Review" },
  ];
  const sections = (tasks: TaskModel[]) =>
    statusSections(tasks, statuses, (t) => resolveTaskStatus(t, statuses).key).map(
      (s) => `${s.label}:${s.tasks.map((t) => t.id).join("")}`,
    );

  it("orders doing, todo, the custom statuses in list order, then done", () => {
    const tasks = [
      task("a"),
      task("b", { statusId: "s1" }),
      task("c", { startedAt: started, doneAt: "2024-05-02T00:00:00Z" }),
      task("d", { startedAt: started }),
      task("e", { statusId: "s2" }),
      task("f"),
    ];
    expect(sections(tasks)).toEqual(["Doing:d", "To do:af", "Blocked:e", "Review:b", "Done:c"]);
  });

  it("sorts done by doneAt, latest first, a missing doneAt counting earliest", () => {
    const done = (id: string, doneAt: string) => task(id, { startedAt: started, doneAt });
    const tasks = [
      done("x", "2024-05-01T10:00:00Z"),
      done("y", "2024-05-03T10:00:00+02:00"),
      done("z", "2024-05-02T10:00:00Z"),
    ];
    expect(sections(tasks)).toEqual(["Done:yzx"]);
    const keyed = statusSections(
      [task("m"), task("n", { doneAt: "2024-05-01T00:00:00Z" })],
      [],
      () => "done",
    );
    expect(keyed[0].tasks.map((t) => t.id)).toEqual(["n", "m"]);
  });

  it("puts a task of a deleted status back in its built-in section", () => {
    expect(sections([task("a", { statusId: "gone", startedAt: started })])).toEqual(["Doing:a"]);
  });

  it("leaves out empty sections", () => {
    expect(sections([])).toEqual([]);
  });
});

describe("visibleCount", () => {
  it.each([
    // total, showAll, opened index (-1: none), shown
    [25, false, -1, 10],
    [25, false, 13, 14],
    [25, false, 3, 10],
    [25, true, -1, 25],
    [4, false, -1, 4],
  ])("%d rows, all %s, opened %d shows %d", (total, all, opened, shown) => {
    expect(visibleCount(total, all, opened)).toBe(shown);
  });
});

describe("emptyMessage", () => {
  it.each([
    [0, 0, "open", "No tasks yet"],
    [3, 0, "open", "No task matches your search"],
    [3, 3, "done", "Nothing done"],
    [3, 3, "open", "Nothing open"],
  ] as const)("%d in scope, %d searched, view %s", (scope, searched, view, message) => {
    expect(emptyMessage(scope, searched, view)).toBe(message);
  });
});

describe("clampTaskPanelWidth", () => {
  it.each([
    [2000, 1200, 840],
    [100, 1200, 260],
    [600, 1200, 600],
    [400, 500, 260],
    [100, 500, 260],
  ])("pointer %d in %d px", (pointer, container, width) => {
    expect(clampTaskPanelWidth(pointer, container)).toBe(width);
  });
});
