import { describe, expect, it } from "vitest";
import {
  builtinStatusOf,
  builtinStatusPatch,
  datesPatch,
  moveChecklistEntry,
  moveInList,
  resolveTaskStatus,
  statusTone,
  toTask,
  viewMatches,
} from "./model";

const ids = (list: { id: string }[]) => list.map((t) => t.id).join(",");
const list = ["a", "b", "c", "d"].map((id) => ({ id }));

describe("toTask", () => {
  it("fills what the wire record leaves out", () => {
    const task = toTask({ id: "t", title: "T", priority: "high" });
    expect(task).toEqual({
      id: "t",
      projectId: "",
      priority: "high",
      dependsOn: [],
      deadlineId: null,
      title: "T",
      startedAt: null,
      doneAt: null,
      groupId: null,
      statusId: null,
      attributes: {},
      checklist: [],
      createdAt: "",
      updatedAt: "",
    });
  });

  it.each([["Urgent"], ["HIGH"], ["later"], [undefined], [3]])(
    "priority %s reads as none",
    (priority) => {
      expect(toTask({ id: "t", title: "T", priority }).priority).toBe("none");
    },
  );

  it("takes empty date texts as no date and keeps checklist order", () => {
    const task = toTask({
      id: "t",
      title: "T",
      startedAt: "",
      doneAt: "",
      checklist: [
        { id: "2", text: "second", done: true },
        { id: "1", text: "first", done: false },
      ],
    });
    expect(task.startedAt).toBeNull();
    expect(task.doneAt).toBeNull();
    expect(task.checklist.map((i) => i.id)).toEqual(["2", "1"]);
  });
});

describe("status and tone", () => {
  const statuses = [{ id: "s1", name: "Review" }];

  it.each([
    // startedAt, doneAt, statusId, key, builtin, tone
    [null, null, null, "todo", true, "todo"],
    ["2024-01-01T00:00:00Z", null, null, "doing", true, "doing"],
    ["2024-01-01T00:00:00Z", "2024-01-02T00:00:00Z", null, "done", true, "done"],
    // an end without a start is still "todo", but it looks done
    [null, "2024-01-02T00:00:00Z", null, "todo", true, "done"],
    ["2024-01-01T00:00:00Z", null, "s1", "s1", false, "custom"],
    // a deleted custom status falls back to the dates
    ["2024-01-01T00:00:00Z", null, "gone", "doing", true, "doing"],
    ["2024-01-01T00:00:00Z", "2024-01-02T00:00:00Z", "s1", "s1", false, "done"],
  ])("start %s end %s status %s", (startedAt, doneAt, statusId, key, builtin, tone) => {
    const task = { startedAt, doneAt, statusId };
    const status = resolveTaskStatus(task, statuses);
    expect(status.key).toBe(key);
    expect(status.builtin).toBe(builtin);
    expect(statusTone(status, doneAt !== null)).toBe(tone);
  });

  it("labels a custom status by its name", () => {
    expect(
      resolveTaskStatus({ statusId: "s1", startedAt: null, doneAt: null }, statuses).label,
    ).toBe("Review");
    expect(builtinStatusOf({ startedAt: null, doneAt: null })).toBe("todo");
  });

  it.each([
    ["open", false, true],
    ["open", true, false],
    ["done", true, true],
    ["done", false, false],
    ["all", true, true],
    ["all", false, true],
  ] as const)("view %s with done %s matches %s", (view, done, expected) => {
    expect(viewMatches(view, done)).toBe(expected);
  });
});

describe("moveInList", () => {
  it.each([
    ["after the last task goes to the end", "b", "d", "", "a,c,d,b"],
    ["before the first task goes to the start", "c", "", "a", "c,a,b,d"],
    ["after a neighbour lands right after it", "a", "c", "", "b,c,a,d"],
    ["after wins over before", "d", "a", "c", "a,d,b,c"],
    ["an unknown afterId leaves the list", "a", "zz", "", "a,b,c,d"],
    ["an unknown beforeId leaves the list", "a", "", "zz", "a,b,c,d"],
    ["no neighbours leave the list", "a", "", "", "a,b,c,d"],
    ["an unknown task leaves the list", "zz", "a", "", "a,b,c,d"],
  ])("%s", (_name, id, afterId, beforeId, expected) => {
    expect(ids(moveInList(list, id, afterId, beforeId))).toBe(expected);
  });
});

describe("builtinStatusPatch", () => {
  const now = "2024-03-12T09:00:00+01:00";
  const day = (v: string) => v.slice(0, 10);

  it("done pulls a start later than the existing end back to the end", () => {
    const task = { startedAt: "2024-03-10T08:00:00+01:00", doneAt: "2024-03-05T08:00:00+01:00" };
    expect(builtinStatusPatch(task, "done", now, day)).toEqual({
      startedAt: "2024-03-05T08:00:00+01:00",
      doneAt: "2024-03-05T08:00:00+01:00",
    });
  });

  it.each([
    ["todo", { startedAt: "s", doneAt: "d" }, { startedAt: null, doneAt: null }],
    ["doing", { startedAt: null, doneAt: "d" }, { startedAt: now, doneAt: null }],
    [
      "doing",
      { startedAt: "2024-01-01T00:00:00Z", doneAt: "d" },
      { startedAt: "2024-01-01T00:00:00Z", doneAt: null },
    ],
    ["done", { startedAt: null, doneAt: null }, { startedAt: now, doneAt: now }],
  ] as const)("%s from %j", (status, task, expected) => {
    expect(builtinStatusPatch(task, status, now, day)).toEqual(expected);
  });
});

describe("datesPatch", () => {
  const both = { startedAt: "2024-01-01T00:00:00Z", doneAt: "2024-01-02T00:00:00Z" };
  it.each([
    ["clearing the start clears the end", both, "startedAt", "", { startedAt: null, doneAt: null }],
    [
      "a new start keeps the end",
      both,
      "startedAt",
      "2024-01-01T05:00:00Z",
      { ...both, startedAt: "2024-01-01T05:00:00Z" },
    ],
    [
      "clearing the end keeps the start",
      both,
      "doneAt",
      "",
      { startedAt: both.startedAt, doneAt: null },
    ],
    [
      "an end without a start starts too",
      { startedAt: null, doneAt: null },
      "doneAt",
      "E",
      { startedAt: "E", doneAt: "E" },
    ],
  ] as const)("%s", (_name, task, field, value, expected) => {
    expect(datesPatch(task, field, value)).toEqual(expected);
  });
});

describe("moveChecklistEntry", () => {
  it.each([
    ["b", 0, "b,a,c,d"],
    ["a", -5, "a,b,c,d"],
    ["a", 99, "b,c,d,a"],
    ["c", 1, "a,c,b,d"],
    ["zz", 0, "a,b,c,d"],
  ])("%s to %d", (item, to, expected) => {
    expect(ids(moveChecklistEntry(list, item, to))).toBe(expected);
  });
});
