import { describe, expect, it } from "vitest";
import {
  ALL_SECTIONS,
  SECTION_LABELS,
  countPhrase,
  isPersonalOnly,
  isPersonalSection,
  isProjectPage,
  isProjectScoped,
  isProjectSection,
  keepsOnProjectSwitch,
  keepsWithoutProject,
  normalizeSections,
  projectSectionsOf,
  scopeOf,
} from "./sections";
import { buildNavigationTarget } from "./targets";

describe("section flags", () => {
  // projectSection, projectPage, projectScoped, keepsWithoutProject, keepsOnSwitch, personalOnly, personalSection
  const flags: Record<string, string> = {
    wiki: "yyynnnn",
    meetings: "yyynnnn",
    topics: "yyynnnn",
    actors: "yyynnnn",
    deadlines: "yyynnnn",
    standups: "yyynnnn",
    home: "nyynnnn",
    overview: "nnnnnyy",
    tasks: "nnyyyny",
    reminders: "nnnynyy",
    settings: "nnnynnn",
  };
  const predicates = [
    isProjectSection,
    isProjectPage,
    isProjectScoped,
    keepsWithoutProject,
    keepsOnProjectSwitch,
    isPersonalOnly,
    isPersonalSection,
  ];
  it.each(Object.entries(flags))("%s", (section, row) => {
    expect(predicates.map((p) => (p(section) ? "y" : "n")).join("")).toBe(row);
  });

  it("cover all eleven sections, each with a label", () => {
    expect([...ALL_SECTIONS].sort()).toEqual(Object.keys(flags).sort());
    expect(Object.keys(SECTION_LABELS).sort()).toEqual(Object.keys(flags).sort());
    expect(SECTION_LABELS.deadlines).toEqual({ label: "Deadlines", icon: "calendar-days" });
  });
});

describe("project sections", () => {
  it.each([
    [null, ["wiki", "meetings", "topics", "actors", "deadlines"]],
    [undefined, ["wiki", "meetings", "topics", "actors", "deadlines"]],
    [[], []],
    [
      ["standups", "wiki", "gallery", "wiki", "home", "tasks"],
      ["wiki", "standups"],
    ],
  ])("projectSectionsOf(%j)", (stored, expected) => {
    expect(projectSectionsOf(stored)).toEqual(expected);
  });

  it("normalizeSections ignores input order", () => {
    expect(normalizeSections(["deadlines", "actors", "meetings"])).toEqual([
      "meetings",
      "actors",
      "deadlines",
    ]);
  });
});

describe("countPhrase", () => {
  it.each([
    [0, "meeting", "No meetings yet"],
    [1, "page", "1 page"],
    [2, "page", "2 pages"],
  ])("%i %s", (count, noun, expected) => {
    expect(countPhrase(count, noun)).toBe(expected);
  });
});

describe("scopeOf", () => {
  it.each([
    ["p", "settings", { kind: "settings" }],
    [null, "settings", { kind: "settings" }],
    [null, "wiki", { kind: "all" }],
    ["p", "overview", { kind: "all" }],
    ["p", "tasks", { kind: "project", id: "p" }],
    ["p", "home", { kind: "project", id: "p" }],
  ] as const)("%s %s", (project, section, expected) => {
    expect(scopeOf(project, section)).toEqual(expected);
  });
});

describe("buildNavigationTarget", () => {
  it.each([
    [
      "p",
      "wiki",
      "page",
      "w",
      { project: "open", id: "p", section: "wiki", open: "page", targetId: "w" },
    ],
    ["", "tasks", "task", "t", { project: "close", section: "tasks", open: "task", targetId: "t" }],
    ["", "meetings", "page", "m", undefined],
  ] as const)("%j %s", (project, section, open, target, expected) => {
    expect(buildNavigationTarget(project, section, open, target)).toEqual(expected);
  });
});
