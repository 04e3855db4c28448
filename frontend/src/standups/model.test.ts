import { describe, expect, it } from "vitest";
import { groupByMonth } from "../controls";
import { isStandupDay, toStandup } from "./model";

describe("isStandupDay", () => {
  const today = "2026-12-16";
  it.each([
    ["2026-12-16", true],
    ["2026-12-17", false],
    ["1000-01-01", true],
    ["0999-12-31", false],
    ["2024-02-29", true],
    ["2023-02-29", false],
    ["2024-1-05", false],
    ["2024-13-01", false],
    ["stand-up-1", false],
    ["", false],
    [null, false],
  ])("%j: %s", (day, expected) => expect(isStandupDay(day, today)).toBe(expected));
});

describe("toStandup", () => {
  it("keeps a real day and sets an unreadable one aside", () => {
    expect(toStandup({ id: "a", projectId: "p", day: "2024-03-05" })).toEqual({
      id: "a",
      projectId: "p",
      day: "2024-03-05",
      createdAt: "",
      updatedAt: "",
    });
    expect(toStandup({ id: "b", day: "2024-02-30" })).toMatchObject({
      projectId: "",
      day: null,
      rawDay: "2024-02-30",
    });
  });

  it("groups by month, newest first, the unreadable ones last", () => {
    const list = ["2024-02-28", "2024-03-01", "garbled", "2024-03-05", ""].map((day, i) =>
      toStandup({ id: String(i), day }),
    );
    expect(
      groupByMonth(list).map((group) => [group.label, group.entries.map((s) => s.day ?? s.rawDay)]),
    ).toEqual([
      ["March 2024", ["2024-03-05", "2024-03-01"]],
      ["February 2024", ["2024-02-28"]],
      ["Date unreadable", ["garbled", ""]],
    ]);
  });
});
