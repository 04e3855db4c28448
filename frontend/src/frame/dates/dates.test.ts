import { afterEach, describe, expect, it } from "vitest";
import {
  dayOfInstant,
  dayStartWithOffset,
  daysFromToday,
  deadlineStatus,
  deadlineToneClass,
  dueBucket,
  dueLabel,
  formatDay,
  fullDate,
  instantWithOffset,
  isOverdue,
  isValidDay,
  localDay,
  longWeekday,
  mediumDate,
  monthYear,
  normalizeDay,
  parseDay,
  shortDate,
  shortWeekday,
  weekdayDayMonth,
} from "./index";

const originalZone = process.env.TZ;
function zone(name: string): void {
  process.env.TZ = name;
}
afterEach(() => {
  if (originalZone === undefined) delete process.env.TZ;
  else process.env.TZ = originalZone;
});

describe("days", () => {
  it.each(["UTC", "America/Los_Angeles", "Asia/Tokyo", "Pacific/Kiritimati"])(
    "a written day is that day in %s",
    (name) => {
      zone(name);
      const plain = parseDay("2024-03-10");
      expect(parseDay("2024-03-10T01:00:00-08:00")).toEqual(plain);
      expect(parseDay("2024-05-01T23:30:00Z")).toEqual(localDay(2024, 5, 1));
      expect([plain.getFullYear(), plain.getMonth(), plain.getDate(), plain.getHours()]).toEqual([
        2024, 2, 10, 0,
      ]);
    },
  );

  it("reads an instant in local time only when asked for its instant", () => {
    zone("Asia/Tokyo");
    expect(dayOfInstant("2024-05-01T23:30:00Z")).toBe("2024-05-02");
    expect(normalizeDay("2024-05-01T23:30:00Z")).toBe("2024-05-01");
    zone("America/New_York");
    expect(dayOfInstant("2024-05-02T01:30:00Z")).toBe("2024-05-01");
  });

  it.each([
    [[2024, 1, 32], "2024-02-01"],
    [[2024, 13, 1], "2025-01-01"],
    [[2024, 3, 0], "2024-02-29"],
    [[2023, 2, 30], "2023-03-02"],
    [[24, 4, 1], "0024-04-01"],
  ])("localDay(%j) is %s", ([y, m, d], expected) => {
    expect(formatDay(localDay(y!, m!, d!))).toBe(expected);
  });

  it.each([
    ["2024-02-29", true],
    ["2023-02-29", false],
    ["2024-13-01", false],
    ["2024-04-00", false],
    ["2024-4-01", false],
    ["2024-04-01T00:00", false],
    ["24-04-01", false],
    ["", false],
  ])("isValidDay(%j) is %s", (text, expected) => {
    expect(isValidDay(text)).toBe(expected);
  });
});

describe("counting days", () => {
  it.each([
    ["UTC", "2024-06-10T00:00:01", "2024-06-11", 1],
    ["UTC", "2024-06-10T23:59:59", "2024-06-11", 1],
    ["America/New_York", "2024-03-09T23:59:59", "2024-03-10", 1],
    ["America/New_York", "2024-03-10T00:00:01", "2024-03-11", 1],
    ["America/New_York", "2024-03-09T12:00:00", "2024-03-12", 3],
    ["Europe/Berlin", "2024-10-27T00:30:00", "2024-10-28", 1],
    ["Europe/Berlin", "2024-10-27T12:00:00", "2024-10-27", 0],
    ["Europe/Berlin", "2024-10-27T12:00:00", "2024-10-26", -1],
  ])("in %s at %s, %s is %i days away", (name, nowLocal, day, expected) => {
    zone(name);
    const now = new Date(nowLocal); // no offset: read as local time
    expect(daysFromToday(day, now)).toBe(expected);
    expect(isOverdue(day, now)).toBe(expected < 0);
  });

  it("counts an unreadable day as neither overdue nor soon", () => {
    expect(isOverdue("someday")).toBe(false);
    expect(dueBucket("someday", 7)).toBe("later");
  });
});

describe("instants with offset", () => {
  it.each([
    ["Asia/Kolkata", "+05:30"],
    ["UTC", "+00:00"],
    ["America/Sao_Paulo", "-03:00"],
  ])("in %s ends in %s", (name, suffix) => {
    zone(name);
    const text = instantWithOffset(new Date(2024, 4, 1, 9, 30, 5));
    expect(text).toBe(`2024-05-01T09:30:05${suffix}`);
  });

  it("gives each day its own offset across summer time", () => {
    zone("Europe/Berlin");
    expect(dayStartWithOffset("2024-07-01")).toBe("2024-07-01T00:00:00+02:00");
    expect(dayStartWithOffset("2024-01-15")).toBe("2024-01-15T00:00:00+01:00");
  });
});

describe("labels", () => {
  it("show the written day, never a shifted one", () => {
    zone("America/Los_Angeles");
    const day = "2024-05-01T23:30:00Z";
    expect([
      shortDate(day),
      mediumDate(day),
      monthYear(day),
      shortWeekday(day),
      longWeekday(day),
    ]).toEqual(["May 1", "May 1, 2024", "May 2024", "Wed", "Wednesday"]);
    expect(weekdayDayMonth(day)).toBe("Wednesday, May 1");
    expect(fullDate(day)).toBe("Wednesday, May 1, 2024");
  });

  it("keep the written day in a zone ahead of UTC after one behind it, and name an invalid date", () => {
    zone("America/Los_Angeles");
    expect(mediumDate("2024-05-01")).toBe("May 1, 2024");
    zone("Asia/Tokyo");
    expect([mediumDate("2024-05-01"), longWeekday("2024-05-01")]).toEqual([
      "May 1, 2024",
      "Wednesday",
    ]);
    expect(mediumDate("not a day")).toBe("Invalid Date");
  });

  it.each([
    [-3, "3d overdue"],
    [-1, "1d overdue"],
    [0, "Due today"],
    [1, "Tomorrow"],
    [2, "2d left"],
  ])("dueLabel(%i) is %s", (days, text) => {
    expect(dueLabel(days)).toBe(text);
  });
});

describe("buckets", () => {
  const now = new Date(2024, 5, 10, 15, 0, 0);
  const plus = (days: number) => formatDay(localDay(2024, 6, 10 + days));

  it.each([
    [-1, 7, "overdue"],
    [0, 7, "soon"],
    [7, 7, "soon"],
    [8, 7, "later"],
    [0, 0, "soon"],
    [1, 0, "later"],
  ])("a day %i away with a window of %i is %s", (days, window, expected) => {
    expect(dueBucket(plus(days), window, now)).toBe(expected);
  });

  it.each([
    [{ date: "2023-06-10T00:00:00Z", done: true }, 7, "done", "text-neutral-500"],
    [{ date: plus(-1), done: false }, undefined, "overdue", "text-red-400"],
    [{ date: plus(2), done: false }, undefined, "later", "text-neutral-400"],
    [{ date: plus(2), done: false }, null, "later", "text-neutral-400"],
    [{ date: plus(2), done: false }, 3, "soon", "text-amber-400"],
  ] as const)("deadline %j with window %j is %s", (deadline, window, status, tone) => {
    expect(deadlineStatus(deadline, window, now)).toBe(status);
    expect(deadlineToneClass(deadline, window, now)).toBe(tone);
  });
});
