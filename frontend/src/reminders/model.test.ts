import { describe, expect, it } from "vitest";
import { toLocalDateTimeInput } from "../deadlines/buckets";
import type { Reminder } from "../deadlines/model";
import {
  formatReminderWhen,
  reminderGroups,
  reminderSourceTarget,
  showMoreLabel,
  triggerAtForSave,
} from "./model";

const NOW = new Date("2031-05-04T12:00:00.000Z");
const HOUR = 3_600_000;

function reminder(fields: Partial<Reminder> & { id: string }): Reminder {
  return {
    projectId: null,
    contextId: null,
    contextType: null,
    message: "",
    triggerAt: NOW.toISOString(),
    dismissed: false,
    createdAt: NOW.toISOString(),
    ...fields,
  };
}

const at = (hours: number) => new Date(NOW.getTime() + hours * HOUR).toISOString();

describe("reminderGroups", () => {
  const list = [
    reminder({ id: "a", triggerAt: at(49), message: "later" }),
    reminder({ id: "b", triggerAt: at(47), message: "soon" }),
    reminder({ id: "c", triggerAt: at(0), message: "now" }),
    reminder({ id: "d", triggerAt: at(-5), dismissed: true, message: "old" }),
    reminder({ id: "e", triggerAt: at(30), dismissed: true, message: "newer" }),
    reminder({ id: "f", triggerAt: at(47), message: "soon too" }),
  ];
  const ids = (groups: Record<string, Reminder[]>) =>
    Object.fromEntries(Object.entries(groups).map(([k, v]) => [k, v.map((r) => r.id)]));

  it.each([
    [2, { overdue: ["c"], due: ["b", "f"], upcoming: ["a"], dismissed: ["e", "d"] }],
    [undefined, { overdue: ["c"], due: [], upcoming: ["b", "f", "a"], dismissed: ["e", "d"] }],
  ])("with a window of %s days", (windowDays, expected) => {
    expect(ids(reminderGroups(list, "", windowDays, NOW))).toEqual(expected);
  });

  it("keeps only the messages holding the search, in any case", () => {
    expect(ids(reminderGroups(list, "SOON", 2, NOW))).toEqual({
      overdue: [],
      due: ["b", "f"],
      upcoming: [],
      dismissed: [],
    });
  });
});

describe("showMoreLabel", () => {
  it.each([
    [25, "Show 20 more (25 left)"],
    [5, "Show 5 more (5 left)"],
    [20, "Show 20 more (20 left)"],
  ])("%i left", (remaining, label) => expect(showMoreLabel(remaining)).toBe(label));
});

describe("reminderSourceTarget", () => {
  it.each([
    [
      { contextType: "wiki", contextId: "w1", projectId: "p1" },
      { project: "open", id: "p1", section: "wiki", open: "page", targetId: "w1" },
    ],
    [
      { contextType: "meeting", contextId: "m1", projectId: "p1" },
      { project: "open", id: "p1", section: "meetings", open: "page", targetId: "m1" },
    ],
    [
      { contextType: "topic", contextId: "t1", projectId: "p1" },
      { project: "open", id: "p1", section: "topics", open: "page", targetId: "t1" },
    ],
    [
      { contextType: "task", contextId: "k1", projectId: "p1" },
      { project: "open", id: "p1", section: "tasks", open: "task", targetId: "k1" },
    ],
    [
      { contextType: "task", contextId: "k1", projectId: null },
      { project: "close", section: "tasks", open: "task", targetId: "k1" },
    ],
    [
      { contextType: "project", contextId: "p2", projectId: null },
      { project: "open", id: "p2", section: "home", open: "section" },
    ],
    [
      { contextType: "standup", contextId: "s1", projectId: "p1" },
      { project: "open", id: "p1", section: "standups", open: "section" },
    ],
    [{ contextType: "wiki", contextId: "w1", projectId: null }, null],
    [{ contextType: "standup", contextId: "s1", projectId: null }, null],
    [{ contextType: "wiki", contextId: null, projectId: "p1" }, null],
    [{ contextType: null, contextId: "w1", projectId: "p1" }, null],
  ] as const)("%o leads to %o", (fields, target) => {
    expect(reminderSourceTarget(reminder({ id: "r", ...fields }))).toEqual(target);
  });
});

describe("triggerAtForSave", () => {
  it("sends the stored text while the time is unchanged, and UTC with milliseconds once edited", () => {
    const stored = { triggerAt: "2031-05-04T09:30:00.123456+02:00" };
    const input = toLocalDateTimeInput(new Date(stored.triggerAt));
    expect(triggerAtForSave(stored, input)).toBe(stored.triggerAt);
    const edited = triggerAtForSave(stored, "2031-05-05T10:00");
    expect(edited).toBe(new Date(2031, 4, 5, 10, 0).toISOString());
    expect(edited).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:00\.000Z$/);
  });
});

describe("a reminder's time", () => {
  const now = new Date(2026, 11, 18, 12, 0);
  const yearOne = new Date(2026, 0, 1, 0, 0);
  yearOne.setFullYear(1);
  it.each([
    [new Date(2026, 4, 4, 9, 5), /^May 4 \u00b7 09:05/],
    [new Date(2031, 4, 4, 9, 5), /^May 4, 2031 \u00b7 09:05/],
    [yearOne, /^Jan 1, 1 \u00b7 /],
  ])("at %s reads %s: the year shows only when it is not this one", (at, text) => {
    expect(formatReminderWhen(at.toISOString(), now)).toMatch(text);
  });
});
