import { describe, expect, it } from "vitest";
import type { Deadline } from "./model";
import { deadlineGroups, deadlineSearch } from "./screenModel";

const deadline = (id: string, name: string, description = "", done = false): Deadline => ({
  id,
  projectId: "p1",
  name,
  date: "2031-05-04T00:00:00Z",
  description,
  done,
  createdAt: "2030-01-01T00:00:00Z",
});

const LIST = [
  deadline("a", "Budget review", "Quarterly numbers"),
  deadline("b", "Launch plan", "", true),
  deadline("c", "Travel costs", "budget for the QUARTER"),
  deadline("d", "Quarterly report", "", true),
  deadline("e", "Design notes", "plan the launch"),
];
// The same deadlines read again, and the list after one was renamed.
const READ_AGAIN = LIST.map((d) => ({ ...d }));
const RENAMED = LIST.map((d) => (d.id === "e" ? { ...d, name: "Quarter plan" } : d));

const ids = ({ open, done }: { open: Deadline[]; done: Deadline[] }) => ({
  open: open.map((d) => d.id),
  done: done.map((d) => d.id),
});

describe("searching the deadlines as the user types", () => {
  it.each([
    [
      "typed letter by letter, then wiped",
      ["q", "qu", "qua", "quar", "quart", "quarte", "quarter", ""],
    ],
    ["taken back a letter at a time", ["plan", "pla", "pl", "p", ""]],
    ["changed inside, not at its end", ["bu", "bud", "bad", "bud", "ud"]],
    ["in other cases", ["Q", "qU", "QUA", "quaR"]],
    ["replaced whole", ["launch", "notes", "notesx", "s", "st"]],
  ])("gives what a whole search gives when %s", (_, queries) => {
    const search = deadlineSearch();
    for (const query of queries)
      expect(ids(search(LIST, query)), query).toEqual(ids(deadlineGroups(LIST, query)));
  });

  it("searches a list read again or changed as a new list, even for the same or a longer query", () => {
    const search = deadlineSearch();
    expect(ids(search(LIST, "quarter"))).toEqual({ open: ["a", "c"], done: ["d"] });
    expect(ids(search(RENAMED, "quarter"))).toEqual({ open: ["a", "c", "e"], done: ["d"] });
    expect(ids(search(RENAMED, "quarter p"))).toEqual({ open: ["e"], done: [] });
    expect(ids(search(READ_AGAIN, "quarter p"))).toEqual({ open: [], done: [] });
    expect(ids(search(READ_AGAIN, ""))).toEqual({ open: ["a", "c", "e"], done: ["d", "b"] });
  });
});
