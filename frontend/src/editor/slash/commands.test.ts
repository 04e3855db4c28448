import { describe, expect, it } from "vitest";
import {
  ALL_COMMANDS,
  commandItems,
  countGridColumns,
  highlightForSearch,
  listItems,
  navigateMenu,
  projectRequiredNotice,
  searchFieldKey,
  type MenuGrid,
} from "./commands";

const labels = (filter: string, offered = ALL_COMMANDS, hasPanel = true) =>
  commandItems(filter, offered, hasPanel).map((item) =>
    item.kind === "command" ? item.command.label : item.kind,
  );

describe("the commands a filter leaves", () => {
  it.each([
    ["", true, 12],
    ["", false, 11],
    ["ta", true, ["Task"]],
    ["TA", true, ["Task"]],
    ["pa", true, ["Page", "Panel"]],
    ["pa", false, ["Page"]],
    ["m", true, ["Meeting", "Markdown"]],
    ["sk", true, []],
  ] as const)("filter %j with a panel handler %s", (filter, hasPanel, expected) => {
    const shown = labels(filter, ALL_COMMANDS, hasPanel);
    if (typeof expected === "number") expect(shown).toHaveLength(expected);
    else expect(shown).toEqual(expected);
  });

  it("offers only the commands it is given, in the table's order", () => {
    expect(labels("", ["checklist", "task", "markdown", "panel", "code"])).toEqual([
      "Task",
      "Markdown",
      "Panel",
      "Code",
      "Checklist",
    ]);
  });

  it("asks for a project only when there is none", () => {
    expect(projectRequiredNotice("p1", "mention")).toBeNull();
    expect(projectRequiredNotice(null, "mention")).toBe(
      "Assign this task to a project to mention its meetings, pages and deadlines.",
    );
  });
});

describe("the list under an expanded command", () => {
  const records = {
    meetings: [{ id: "m1", title: "Weekly Sync", date: "2025-01-01" }],
    actors: [
      { id: "a1", name: "Ada", lastName: "Quill" },
      { id: "a2", name: "Bo", lastName: "Rand" },
    ],
    deadlines: [{ id: "d1", name: "Launch", date: "2025-03-01", extra: true }],
    wikiPages: [
      { id: "w1", title: "Roadmap" },
      { id: "w2", title: null },
    ],
    tasks: [{ id: "t1", title: "Write docs" }],
    topics: [{ id: "o1", name: "Pricing" }],
  };

  it.each([
    ["actor", "da q", ["actor-create", "actor-item:a1"]],
    ["actor", "", ["actor-create", "actor-item:a1", "actor-item:a2"]],
    ["meeting", "SYNC", ["meeting-create", "meeting-item:m1"]],
    ["wiki", "", ["wiki-create", "wiki-item:w1", "wiki-item:w2"]],
    ["wiki", "road", ["wiki-create", "wiki-item:w1"]],
    ["task", "nothing", ["task-create"]],
    ["topic", "pri", ["topic-create", "topic-item:o1"]],
    ["deadline", "", ["deadline-create", "deadline-item:d1"]],
    ["panel", "", ["panel-variant:warning", "panel-variant:error", "panel-variant:success"]],
    ["code", "", []],
  ] as const)("%s searched for %j", (command, search, expected) => {
    const items = listItems(command, search, records).map((item) =>
      "record" in item
        ? `${item.kind}:${item.record.id}`
        : "variant" in item
          ? `${item.kind}:${item.variant}`
          : item.kind,
    );
    expect(items).toEqual(expected);
  });

  it("keeps a deadline as its id, name and date only", () => {
    expect(listItems("deadline", "", records)[1]).toEqual({
      kind: "deadline-item",
      record: { id: "d1", name: "Launch", date: "2025-03-01" },
    });
  });
});

describe("moving the highlight", () => {
  // Seven commands in three columns: rows 0-2, 3-5 and 6.
  const grid = (list: number, axis: MenuGrid["axis"] = "column"): MenuGrid => ({
    commands: 7,
    list,
    axis,
    columns: 3,
  });

  it.each([
    ["ArrowDown from the seventh, a list below", 6, grid(3), 7],
    ["ArrowDown from the seventh, no list", 6, grid(0), 6],
    ["ArrowDown from the fifth to the last command", 4, grid(0), 6],
    ["ArrowDown from the second", 1, grid(0), 4],
    ["ArrowUp from the first row", 1, grid(0), 1],
    ["ArrowUp from the seventh", 6, grid(0), 3],
    ["ArrowLeft at a row's start", 3, grid(0), 3],
    ["ArrowLeft", 4, grid(0), 3],
    ["ArrowRight at a row's end", 5, grid(0), 5],
    ["ArrowRight at the short last row's end", 6, grid(0), 6],
    ["Home", 5, grid(0), 3],
    ["End", 3, grid(0), 5],
    ["ArrowUp from the first list item", 7, grid(3), 6],
    ["ArrowDown in the column", 7, grid(3), 8],
    ["ArrowDown at the column's end", 9, grid(3), 9],
    ["Home in the column", 9, grid(3), 7],
    ["End in the column", 7, grid(3), 9],
    ["ArrowLeft in the row of variants", 8, grid(3, "row"), 7],
    ["ArrowLeft at the row's start", 7, grid(3, "row"), 7],
    ["ArrowRight in the row", 8, grid(3, "row"), 9],
    ["ArrowUp from the row", 9, grid(3, "row"), 6],
    ["ArrowDown in the row", 8, grid(3, "row"), 8],
  ] as const)("%s", (label, from, at, to) => {
    const key = label.split(" ")[0];
    expect(navigateMenu(key, from, at)).toBe(to);
  });

  it.each([
    ["Enter", 0, grid(0)],
    ["ArrowLeft", 7, grid(3)],
    ["Home", 0, { commands: 0, list: 0, axis: "column", columns: 3 } as MenuGrid],
    ["a", 0, grid(0)],
  ] as const)("leaves %s to the editor at %i", (key, from, at) => {
    expect(navigateMenu(key, from, at)).toBeNull();
  });

  it("keeps the index with nothing to move over", () => {
    const empty: MenuGrid = { commands: 0, list: 0, axis: "column", columns: 3 };
    expect(navigateMenu("ArrowDown", 0, empty)).toBe(0);
  });

  it("takes a column count below one as one", () => {
    expect(navigateMenu("ArrowDown", 0, { ...grid(0), columns: 0 })).toBe(1);
  });

  it("reaches the list from a first row when the grid has one row", () => {
    expect(navigateMenu("ArrowDown", 1, { commands: 2, list: 1, axis: "column", columns: 3 })).toBe(
      2,
    );
  });
});

describe("counting a grid's columns", () => {
  it.each([
    ["", 0],
    ["  none ", 0],
    ["repeat(3, minmax(0, 1fr))", 3],
    ["160px 160px 160px", 3],
    ["160px  160px", 2],
    ["minmax(0px, 1fr) minmax(0px, 1fr)", 2],
    ["1fr", 1],
  ])("%j has %i", (template, count) => {
    expect(countGridColumns(template)).toBe(count);
  });
});

describe("keys in the search field", () => {
  it.each([
    ["ArrowUp", true, "navigate"],
    ["ArrowDown", true, "navigate"],
    ["Enter", true, "confirm"],
    ["Escape", true, "collapse"],
    ["Escape", false, "close"],
    ["ArrowLeft", true, null],
    ["Home", true, null],
    ["a", true, null],
  ] as const)("%s (expanded: %s) is %s", (key, expanded, action) => {
    expect(searchFieldKey(key, expanded)).toBe(action);
  });

  const pages = listItems("wiki", "", {
    meetings: [],
    actors: [],
    deadlines: [],
    wikiPages: [
      { id: "w1", title: "Roadmap" },
      { id: "w2", title: "Road trip" },
    ],
    tasks: [],
    topics: [],
  });

  it.each([
    ["no text: the first command", "", pages, 0],
    ["blanks only: the first command", "  ", pages, 0],
    ["text: the first record, past the create entry", "road", pages, 2],
    ["text matching nothing: the create entry", "zz", pages.slice(0, 1), 1],
  ])("highlights, for %s", (_label, search, list, index) => {
    expect(highlightForSearch(1, list, search)).toBe(index);
  });
});
