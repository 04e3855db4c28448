import { describe, expect, it } from "vitest";
import { formatDay, localDay, longWeekday, shortDate } from "../frame/dates";
import {
  filterMeetings,
  groupMeetings,
  meetingDayLabel,
  toMeetingNote,
  type MeetingNote,
} from "./model";

const NOW = localDay(2025, 3, 14);
const dayFrom = (offset: number) => formatDay(localDay(2025, 3, 14 + offset));
const note = (id: string, date: string, title = id): MeetingNote => ({
  id,
  projectId: "p1",
  title,
  date,
  createdAt: "",
  updatedAt: "",
});
const shape = (notes: MeetingNote[]) =>
  groupMeetings(notes, formatDay(NOW)).map((g) => [g.when, g.notes.map((n) => n.id)]);

describe("grouping meeting notes", () => {
  it("puts yesterday, today and tomorrow into Past, Today and Upcoming, shown Upcoming first", () => {
    // Listed newest first, as the core sends them.
    expect(
      shape([note("tomorrow", dayFrom(1)), note("today", dayFrom(0)), note("yday", dayFrom(-1))]),
    ).toEqual([
      ["upcoming", ["tomorrow"]],
      ["today", ["today"]],
      ["past", ["yday"]],
    ]);
  });

  it("shows the soonest coming note first and the latest past note first, leaving out empty groups", () => {
    expect(
      shape([
        note("in5", dayFrom(5)),
        note("in2", dayFrom(2)),
        note("ago3", dayFrom(-3)),
        note("ago10", dayFrom(-10)),
      ]),
    ).toEqual([
      ["upcoming", ["in2", "in5"]],
      ["past", ["ago3", "ago10"]],
    ]);
  });

  it("keeps the core's order among notes of one day", () => {
    expect(shape([note("b", dayFrom(-2)), note("a", dayFrom(-2))])).toEqual([["past", ["b", "a"]]]);
  });
});

describe("the day label of a card", () => {
  it.each([
    [dayFrom(0), "Today"],
    [dayFrom(-1), "Yesterday"],
    [dayFrom(-3), `Last ${longWeekday(dayFrom(-3))}`],
    [dayFrom(-6), `Last ${longWeekday(dayFrom(-6))}`],
    [dayFrom(-7), shortDate(dayFrom(-7))],
    [dayFrom(1), shortDate(dayFrom(1))],
    ["", ""],
    ["2025-03", "2025-03"],
    ["not-a-day!", "not-a-day!"],
  ])("%j is labelled %j", (day, label) => {
    expect(meetingDayLabel(day, NOW)).toBe(label);
  });
});

describe("searching meeting notes", () => {
  const notes = [note("a", "2025-01-01", "Weekly Sync"), note("b", "2025-01-02", "")];
  it.each([
    ["SYNC", ["a"]],
    ["sync ", []],
    ["untitled", ["b"]],
    ["", ["a", "b"]],
  ])("%j finds %j", (query, ids) => {
    expect(filterMeetings(notes, query).map((n) => n.id)).toEqual(ids);
  });
});

it("reads the day of a wire note from its instant, and reads its own output unchanged", () => {
  const wire = { id: "m", projectId: "p1", title: "Retro", date: "2025-03-14T00:00:00Z" };
  const model = toMeetingNote(wire as never);
  expect(model).toEqual({ ...wire, date: "2025-03-14", createdAt: "", updatedAt: "" });
  expect(toMeetingNote(model)).toEqual(model);
});
