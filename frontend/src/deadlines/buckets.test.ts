import { describe, expect, it } from "vitest";
import { bucketReminders, isReminderDue, reminderBucket, toLocalDateTimeInput } from "./buckets";
import { deadlineMentionLook, reminderMentionLook } from "./look";
import type { Deadline } from "./model";
import { defaultReminderInput } from "./SetReminderPopover";

const NOW = new Date(2025, 2, 10, 12, 0, 0);
const HOUR = 3_600_000;
const at = (hoursFromNow: number) => new Date(NOW.getTime() + hoursFromNow * HOUR).toISOString();
const localDayText = (offsetDays: number) => {
  const d = new Date(NOW.getFullYear(), NOW.getMonth(), NOW.getDate() + offsetDays);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
};

describe("reminder buckets", () => {
  it.each([
    // hours from now, window days, bucket
    [-1, 2, "overdue"],
    [0, 2, "overdue"],
    [0.001, 0, "upcoming"],
    [47, 2, "due"],
    [48, 2, "due"],
    [49, 2, "upcoming"],
    [47, undefined, "upcoming"],
    [-5, undefined, "overdue"],
  ] as const)("a reminder %s h away with a window of %s days is %s", (hours, days, bucket) => {
    const reminders = [{ id: "r", triggerAt: at(hours), dismissed: false }];
    const sorted = bucketReminders(reminders, days, NOW);
    expect(Object.entries(sorted).find(([, list]) => list.length === 1)?.[0]).toBe(bucket);
    expect(reminderBucket(reminders[0], (days ?? 0) * 24 * HOUR, NOW)).toBe(bucket);
  });

  it("keeps the given order inside a bucket and leaves dismissed reminders out", () => {
    const reminders = [
      { id: "late", triggerAt: at(30), dismissed: false },
      { id: "gone", triggerAt: at(1), dismissed: true },
      { id: "early", triggerAt: at(2), dismissed: false },
      { id: "past", triggerAt: at(-3), dismissed: false },
      { id: "old", triggerAt: at(-9), dismissed: true },
    ];
    const sorted = bucketReminders(reminders, 2, NOW);
    expect({
      overdue: sorted.overdue.map((r) => r.id),
      due: sorted.due.map((r) => r.id),
      upcoming: sorted.upcoming.map((r) => r.id),
    }).toEqual({ overdue: ["past"], due: ["late", "early"], upcoming: [] });
  });

  it.each([
    [-1, false, true],
    [0, false, true],
    [1, false, false],
    [-1, true, false],
  ])("a reminder %s h away, dismissed %s, is due: %s", (hours, dismissed, due) => {
    expect(isReminderDue({ triggerAt: at(hours), dismissed }, NOW)).toBe(due);
  });
});

describe("the date-time input value", () => {
  it("writes local time to the minute", () => {
    expect(toLocalDateTimeInput(new Date(987, 0, 5, 7, 3, 59))).toBe("0987-01-05T07:03");
  });

  it.each([
    [new Date(2025, 2, 10, 23, 30), "2025-03-11T09:00"],
    [new Date(2025, 2, 10, 0, 5), "2025-03-11T09:00"],
    [new Date(2025, 11, 31, 8, 0), "2026-01-01T09:00"],
  ])("a reminder set at %s is offered for %s", (now, offered) => {
    expect(defaultReminderInput(now)).toBe(offered);
  });
});

const deadline = (fields: Partial<Deadline>): Deadline => ({
  id: "d1",
  projectId: "p1",
  name: "Launch",
  date: localDayText(3),
  description: "",
  done: false,
  createdAt: "",
  ...fields,
});

describe("a deadline mention", () => {
  it.each([
    // days from today, done, window days, modifier, badge
    [3, false, 7, "deadline-card--soon", "3d left"],
    [3, false, undefined, null, "3d left"],
    [3, false, 2, null, "3d left"],
    [0, false, 7, "deadline-card--soon", "Due today"],
    [1, false, 7, "deadline-card--soon", "Tomorrow"],
    [-2, false, 7, "deadline-card--overdue", "2d overdue"],
    [-2, false, undefined, "deadline-card--overdue", "2d overdue"],
    [-2, true, 7, "deadline-card--done", "Done"],
    [30, false, 7, null, "30d left"],
  ] as const)(
    "due in %s days, done %s, window %s: %s, %s",
    (days, done, window, modifier, badge) => {
      const look = deadlineMentionLook(
        { id: "d1", name: "Launch", date: "" },
        [deadline({ date: localDayText(days), done })],
        window,
        NOW,
      );
      expect(look.className).toBe(["deadline-card", modifier].filter(Boolean).join(" "));
      expect(look.badge).toBe(badge);
      expect(look.title).toBe("Deadline: Launch");
    },
  );

  it("shows the stored deadline's name and date over the node's, and its own while loading", () => {
    const attrs = { id: "d1", name: "Old name", date: localDayText(5) };
    const live = deadlineMentionLook(attrs, [deadline({ name: "New name" })], 7, NOW);
    expect([live.name, live.badge, live.orphaned]).toEqual(["New name", "3d left", false]);
    const loading = deadlineMentionLook(attrs, undefined, undefined, NOW);
    expect([loading.name, loading.badge, loading.orphaned, loading.className]).toEqual([
      "Old name",
      "5d left",
      false,
      "deadline-card",
    ]);
  });

  it("turns orphaned with its stored attributes once the list lacks it", () => {
    const look = deadlineMentionLook(
      { id: "gone", name: "Old", date: localDayText(5) },
      [deadline({})],
      7,
      NOW,
    );
    expect(look).toMatchObject({
      orphaned: true,
      name: "Old",
      title: "Deadline: Old (deleted)",
      className: "deadline-card deadline-card--soon mention--orphaned",
    });
  });
});

describe("a reminder mention", () => {
  const attrs = { id: "r1", message: "Call", triggerAt: at(-1), dismissed: false };
  it.each([
    ["loading, past its time", undefined, "reminder-card reminder-card--due", "\u{1F514}"],
    [
      "dismissed, past its time",
      { ...attrs, dismissed: true },
      "reminder-card reminder-card--dismissed",
      "\u2705",
    ],
    ["not yet due", { ...attrs, triggerAt: at(5) }, "reminder-card", "\u{1F514}"],
    ["gone", null, "reminder-card reminder-card--due mention--orphaned", "\u{1F514}"],
  ] as const)("%s", (_what, stored, className, icon) => {
    const look = reminderMentionLook(
      attrs,
      stored === null || stored === undefined
        ? stored
        : {
            ...stored,
            projectId: null,
            contextId: null,
            contextType: null,
            createdAt: "",
          },
      NOW,
    );
    expect([look.className, look.icon]).toEqual([className, icon]);
    expect(look.title).toBe(stored === null ? "Reminder: Call (deleted)" : "Reminder: Call");
  });

  it("reads Reminder for an empty message", () => {
    expect(reminderMentionLook({ ...attrs, message: "" }, undefined, NOW).message).toBe("Reminder");
  });
});
