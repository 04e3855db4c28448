import { describe, expect, it } from "vitest";
import type { SectionId } from "../navigation";
import { buildRailModel, railRowTitle, shortcutHint, type RailSelection } from "./railModel";
import { sectionStanding } from "./sectionStanding";

const DEFAULTS = ["wiki", "meetings", "topics", "actors", "deadlines"];
const project = (id: string, sections: string[] = DEFAULTS) => ({
  id,
  name: `Project ${id}`,
  sections,
});
const select = (
  selectedProjectId: string | null,
  selectedSection: SectionId,
  visitingSection: string | null = null,
): RailSelection => ({
  selectedProjectId,
  selectedSection,
  visitingSection,
});

describe("sectionStanding", () => {
  it.each([
    [["wiki"], "wiki", null, { standing: "owned" }],
    [["wiki"], "standups", "standups", { standing: "visiting", section: "standups" }],
    [["wiki"], "standups", null, { standing: "stranded", section: "standups" }],
    [["wiki"], "standups", "meetings", { standing: "stranded", section: "standups" }],
    [[], "home", null, { standing: "owned" }],
    [[], "tasks", null, { standing: "owned" }],
    [[], "settings", "wiki", { standing: "owned" }],
  ] as const)("%j with %s visiting %s is %j", (enabled, selected, visiting, expected) => {
    expect(sectionStanding(enabled, selected, visiting)).toEqual(expected);
  });
});

describe("buildRailModel", () => {
  it("with no project shows the three personal rows and no project entries", () => {
    const model = buildRailModel([], select(null, "overview"));
    expect(model.personal.map((row) => [row.section, row.label, row.icon, row.current])).toEqual([
      ["overview", "Overview", "layout-dashboard", true],
      ["tasks", "Tasks", "square-kanban", false],
      ["reminders", "Reminders", "bell", false],
    ]);
    expect(model.projects).toEqual([]);
    expect(model.settings.current).toBe(false);
  });

  it("gives the first nine of ten projects their shortcut hints, in list order", () => {
    const projects = Array.from({ length: 10 }, (_, index) => project(`p${index}`));
    const model = buildRailModel(projects, select(null, "overview"));
    expect(model.projects.map((entry) => entry.shortcut)).toEqual([
      "Ctrl+1",
      "Ctrl+2",
      "Ctrl+3",
      "Ctrl+4",
      "Ctrl+5",
      "Ctrl+6",
      "Ctrl+7",
      "Ctrl+8",
      "Ctrl+9",
      undefined,
    ]);
  });

  it.each([
    ["Linux x86_64", "Ctrl+1"],
    ["Win32", "Ctrl+1"],
    ["", "Ctrl+1"],
    ["MacIntel", "⌘1"],
    ["iPad", "⌘1"],
  ])("writes a project shortcut on %j as %s", (platform, hint) => {
    expect(shortcutHint(0, platform)).toBe(hint);
  });

  it("lists sections only under the open project: home, tasks, then its own in canonical order", () => {
    const model = buildRailModel(
      [project("a", ["standups", "wiki"]), project("b")],
      select("a", "wiki"),
    );
    expect(model.projects.map((entry) => entry.open)).toEqual([true, false]);
    expect(model.projects[1].sections).toBeUndefined();
    expect(model.projects[0].sections!.map((row) => [row.section, row.current])).toEqual([
      ["home", false],
      ["tasks", false],
      ["wiki", true],
      ["standups", false],
    ]);
    expect(model.personal.some((row) => row.current)).toBe(false);
  });

  it("adds a visited section in its place, marked as visited", () => {
    const model = buildRailModel(
      [project("a", ["wiki", "actors"])],
      select("a", "meetings", "meetings"),
    );
    const rows = model.projects[0].sections!;
    expect(rows.map((row) => row.section)).toEqual(["home", "tasks", "wiki", "meetings", "actors"]);
    expect(rows.filter((row) => row.visiting).map((row) => row.section)).toEqual(["meetings"]);
  });

  it("shows no row for a stranded section", () => {
    const model = buildRailModel([project("a", ["wiki"])], select("a", "standups"));
    expect(model.projects[0].sections!.map((row) => row.section)).toEqual([
      "home",
      "tasks",
      "wiki",
    ]);
  });

  it.each([
    ["personal tasks", select(null, "tasks"), "personal", "tasks"],
    ["a project's tasks", select("a", "tasks"), "project", "tasks"],
    ["settings with a project open", select("a", "settings"), "settings", "settings"],
  ] as const)("marks %s as current", (_name, selection, where, section) => {
    const model = buildRailModel([project("a")], selection);
    const current = [
      ...model.personal.filter((row) => row.current).map((row) => ["personal", row.section]),
      ...(model.projects[0].sections ?? [])
        .filter((row) => row.current)
        .map((row) => ["project", row.section]),
      ...(model.settings.current ? [["settings", "settings"]] : []),
    ];
    expect(current).toEqual([[where, section]]);
  });
});

describe("railRowTitle", () => {
  it.each([
    [["Wiki", {}], "Wiki"],
    [["Standups", { visiting: true }], "Standups (visiting — not in this project)"],
    [["Search everything", { hint: "Ctrl+K" }], "Search everything (Ctrl+K)"],
    [
      ["Alpha", { visiting: true, hint: "Ctrl+1" }],
      "Alpha (visiting — not in this project) (Ctrl+1)",
    ],
  ] as const)("%j reads %s", ([name, options], expected) => {
    expect(railRowTitle(name, options)).toBe(expected);
  });
});
