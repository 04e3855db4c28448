import { describe, expect, it } from "vitest";
import { dueReminderCount, openTaskCount, shownCount } from "./railCounts";

const NOW = Date.parse("2024-05-01T12:00:00Z");
const DAY = 86_400_000;

describe("rail counts", () => {
  const tasks = [
    { projectId: "a", doneAt: null },
    { projectId: "a", doneAt: "2024-04-30T10:00:00Z" },
    { projectId: "b" },
    { projectId: "", doneAt: null },
  ];

  it("counts open tasks of every project and of none, or of one project", () => {
    expect(openTaskCount(tasks)).toBe(3);
    expect(openTaskCount(tasks, "a")).toBe(1);
    expect(openTaskCount(tasks, "c")).toBe(0);
  });

  it("counts the reminders that are overdue or due within the window, never dismissed ones", () => {
    const at = (ms: number) => new Date(NOW + ms).toISOString();
    const reminders = [
      { dismissed: false, triggerAt: at(-3 * DAY) },
      { dismissed: false, triggerAt: at(2 * DAY) },
      { dismissed: false, triggerAt: at(2 * DAY + 1) },
      { dismissed: true, triggerAt: at(-DAY) },
    ];
    expect(dueReminderCount(reminders, 2, NOW)).toBe(2);
    expect(dueReminderCount(reminders, 0, NOW)).toBe(1);
  });

  it.each([
    [undefined, undefined],
    [0, undefined],
    [4, 4],
  ])("draws %s as %s", (count, shown) => {
    expect(shownCount(count)).toBe(shown);
  });
});
