import { describe, expect, it } from "vitest";
import { shortDate, shortWeekday } from "../frame/dates";
import { toTask, type TaskModel } from "./model";
import { dayLabel, lookupLabel, taskMetaMap } from "./taskMeta";

const now = new Date(2024, 4, 15, 12); // Wednesday 15 May 2024, local

describe("dayLabel", () => {
  it.each([
    ["2024-05-15", "Today"],
    ["2024-05-16", "Tomorrow"],
    ["2024-05-14", "Yesterday"],
    ["2024-05-17", shortWeekday("2024-05-17")],
    ["2024-05-21", shortWeekday("2024-05-21")],
    ["2024-05-22", shortDate("2024-05-22")],
    ["2024-05-13", shortDate("2024-05-13")],
  ])("%s", (day, label) => {
    expect(dayLabel(day, now)).toBe(label);
  });
});

describe("lookupLabel", () => {
  const records = [{ id: "p1", name: "Launch" }];
  it.each([
    ["p1", "project", records, "Launch"],
    ["gone", "project", records, "Unknown project"],
    ["gone", "group", records, "Deleted group"],
    ["gone", "deadline", records, "Deleted deadline"],
    ["p1", "project", undefined, "\u2026"],
    [null, "project", undefined, "No project"],
    ["", "group", records, "No group"],
    [null, "deadline", records, "No deadline"],
  ] as const)("%s as %s", (id, kind, list, label) => {
    expect(lookupLabel(id, kind, list)).toBe(label);
  });
});

describe("row facts", () => {
  const task = (id: string, fields: Partial<TaskModel> = {}): TaskModel => ({
    ...toTask({ id, title: id }),
    ...fields,
  });
  const deadlines = [
    { id: "late", name: "Late", date: "2024-05-10", done: false },
    { id: "closed", name: "Closed", date: "2024-05-10", done: true },
    { id: "soon", name: "Soon", date: "2024-05-16", done: false },
  ];
  const projects = [{ id: "p1", name: "Launch" }];
  const all = [
    task("a", { deadlineId: "late" }),
    task("b", {
      deadlineId: "late",
      doneAt: "2024-05-11T00:00:00Z",
      startedAt: "2024-05-11T00:00:00Z",
    }),
    task("c", { deadlineId: "closed" }),
    task("d", { deadlineId: "soon", projectId: "p1" }),
    task("e", { deadlineId: "missing", projectId: "gone", statusId: "s1" }),
    task("f", {
      dependsOn: ["a", "b", "nobody"],
      checklist: [
        { id: "1", text: "x", done: true },
        { id: "2", text: "y", done: true },
      ],
    }),
  ];
  const facts = taskMetaMap(
    all,
    { statuses: [{ id: "s1", name: "Review" }], deadlines, projects, personal: true, now },
    all,
  );

  it("marks only an open task of an open, past deadline overdue", () => {
    expect(facts.get("a")?.due).toEqual({ label: shortDate("2024-05-10"), overdue: true });
    expect(facts.get("b")?.due?.overdue).toBe(false);
    expect(facts.get("c")?.due?.overdue).toBe(false);
    expect(facts.get("d")?.due).toEqual({ label: "Tomorrow", overdue: false });
    expect(facts.get("e")?.due).toBeUndefined();
  });

  it("names the project, colours only a known one", () => {
    expect(facts.get("a")?.project).toEqual({ name: "No project", colorKey: null, known: false });
    expect(facts.get("d")?.project).toEqual({ name: "Launch", colorKey: "p1", known: true });
    expect(facts.get("e")?.project).toEqual({
      name: "Unknown project",
      colorKey: null,
      known: false,
    });
  });

  it("counts unfinished existing blockers and a complete checklist", () => {
    expect(facts.get("f")?.blocked).toBe(1);
    expect(facts.get("f")?.checklist).toEqual({ done: 2, total: 2, complete: true });
    expect(facts.get("a")?.checklist).toBeUndefined();
    expect(facts.get("e")).toMatchObject({ tone: "custom", customLabel: "Review" });
  });

  it("leaves the project out inside a project", () => {
    const inside = taskMetaMap(
      all,
      { statuses: [], deadlines, projects, personal: false, now },
      all,
    );
    expect(inside.get("d")?.project).toBeUndefined();
  });
});
