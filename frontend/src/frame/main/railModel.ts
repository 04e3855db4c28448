import {
  SECTION_LABELS,
  normalizeSections,
  scopeOf,
  type ProjectSectionId,
  type SectionId,
} from "../navigation";
import { PROJECT_SHORTCUT_COUNT } from "./geometry";
import { commandKeyHint } from "./keyHints";
import { sectionStanding } from "./sectionStanding";

export interface RailProject {
  id: string;
  name: string;
  sections: readonly string[];
}

export interface RailRow {
  section: SectionId;
  label: string;
  icon: string;
  current: boolean;
  visiting: boolean;
}

export interface RailProjectEntry<P extends RailProject = RailProject> {
  project: P;
  shortcut: string | undefined;
  open: boolean;
  sections: RailRow[] | undefined;
}

export interface RailModel<P extends RailProject = RailProject> {
  personal: RailRow[];
  projects: RailProjectEntry<P>[];
  settings: RailRow;
}

export interface RailSelection {
  selectedProjectId: string | null;
  selectedSection: SectionId;
  visitingSection: string | null;
}

export const PERSONAL_RAIL_SECTIONS = [
  "overview",
  "tasks",
  "reminders",
] as const satisfies readonly SectionId[];

function row(section: SectionId, current: boolean, visiting = false): RailRow {
  const { label, icon } = SECTION_LABELS[section];
  return { section, label, icon, current, visiting };
}

/** The project's own sections, plus the one it is visiting through a link (kept in canonical order). */
export function railSectionsOf(
  enabled: readonly string[],
  selected: SectionId,
  visiting: string | null,
): { sections: ProjectSectionId[]; visited: ProjectSectionId | undefined } {
  const standing = sectionStanding(enabled, selected, visiting);
  if (standing.standing === "visiting") {
    return {
      sections: normalizeSections([...enabled, standing.section]),
      visited: standing.section,
    };
  }
  return { sections: normalizeSections(enabled), visited: undefined };
}

export function shortcutHint(position: number, platform?: string): string | undefined {
  return position < PROJECT_SHORTCUT_COUNT
    ? commandKeyHint(String(position + 1), platform)
    : undefined;
}

export function buildRailModel<P extends RailProject>(
  projects: readonly P[],
  selection: RailSelection,
): RailModel<P> {
  const scope = scopeOf(selection.selectedProjectId, selection.selectedSection);
  const personal = PERSONAL_RAIL_SECTIONS.map((section) =>
    row(section, scope.kind === "all" && selection.selectedSection === section),
  );
  const entries = projects.map((project, position): RailProjectEntry<P> => {
    const open = project.id === selection.selectedProjectId;
    let sections: RailRow[] | undefined;
    if (open) {
      const { sections: own, visited } = railSectionsOf(
        project.sections,
        selection.selectedSection,
        selection.visitingSection,
      );
      const isCurrent = (section: SectionId) =>
        scope.kind === "project" && selection.selectedSection === section;
      sections = [
        row("home", isCurrent("home")),
        row("tasks", isCurrent("tasks")),
        ...own.map((section) => row(section, isCurrent(section), section === visited)),
      ];
    }
    return { project, shortcut: shortcutHint(position), open, sections };
  });
  return { personal, projects: entries, settings: row("settings", scope.kind === "settings") };
}

/** Title and accessible name of a rail row: its name, the visiting note, then its key hint. */
export function railRowTitle(
  name: string,
  options: { visiting?: boolean; hint?: string } = {},
): string {
  const parts = [name];
  if (options.visiting) parts.push("(visiting — not in this project)");
  if (options.hint) parts.push(`(${options.hint})`);
  return parts.join(" ");
}
