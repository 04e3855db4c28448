import { describe, expect, it } from "vitest";
import { toTask, type TaskModel } from "./model";
import { nextDeadline, projectTaskCounts, taskDeadlineChip } from "./computations";

const now = new Date(2024, 4, 15, 12);
const deadline = (id: string, date: string, done = false) => ({ id, date, done });
const task = (fields: Partial<TaskModel>): TaskModel => ({
  ...toTask({ id: "t", title: "t" }),
  ...fields,
});

describe("nextDeadline", () => {
  it.each([
    ["all done", [deadline("a", "2024-05-20", true), deadline("b", "2024-05-10", true)], null],
    ["none", [], null],
    [
      "the nearest open one, overdue counting as nearest",
      [deadline("a", "2024-05-20"), deadline("b", "2024-05-10")],
      "b",
    ],
    [
      "the earlier in the list on the same day",
      [deadline("a", "2024-05-20"), deadline("b", "2024-05-20T18:00:00Z")],
      "a",
    ],
  ])("%s", (_name, list, expected) => {
    expect(nextDeadline(list, now)?.id ?? null).toBe(expected);
  });
});

describe("taskDeadlineChip", () => {
  const list = [
    deadline("late", "2024-05-12"),
    deadline("closed", "2024-05-12", true),
    deadline("soon", "2024-05-16"),
  ];
  it.each([
    ["late", { label: "3d overdue", tone: "text-red-400" }],
    ["closed", { label: "Done", tone: "text-neutral-500" }],
    ["soon", { label: "Tomorrow", tone: "text-amber-400" }],
  ])("%s", (id, expected) => {
    expect(taskDeadlineChip({ deadlineId: id }, list, now, 7)).toMatchObject(expected);
  });

  it("gives nothing without a deadline or for an unknown one", () => {
    expect(taskDeadlineChip({ deadlineId: null }, list, now, 7)).toBeNull();
    expect(taskDeadlineChip({ deadlineId: "gone" }, list, now, 7)).toBeNull();
  });
});

describe("projectTaskCounts", () => {
  it("counts open, done and open tasks due soon", () => {
    const deadlines = [
      deadline("soon", "2024-05-16"),
      deadline("far", "2024-07-01"),
      deadline("doneSoon", "2024-05-16", true),
    ];
    const tasks = [
      task({ deadlineId: "soon" }),
      task({ deadlineId: "soon", doneAt: "2024-05-14T00:00:00Z" }),
      task({ deadlineId: "far" }),
      task({ deadlineId: "doneSoon" }),
      task({ deadlineId: "gone" }),
    ];
    expect(projectTaskCounts(tasks, deadlines, 7, now)).toEqual({ open: 4, done: 1, dueSoon: 1 });
  });
});
