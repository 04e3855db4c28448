// The sections of the application and what each may do.

export const PROJECT_SECTIONS = [
  "wiki",
  "meetings",
  "topics",
  "actors",
  "deadlines",
  "standups",
] as const;
export type ProjectSectionId = (typeof PROJECT_SECTIONS)[number];

export const PERSONAL_SECTIONS = ["overview", "tasks", "reminders", "settings"] as const;
export type PersonalSectionId = (typeof PERSONAL_SECTIONS)[number];

export type SectionId = ProjectSectionId | "home" | PersonalSectionId;

export const DEFAULT_PROJECT_SECTIONS: readonly ProjectSectionId[] = [
  "wiki",
  "meetings",
  "topics",
  "actors",
  "deadlines",
];
export const ALL_SECTIONS: readonly SectionId[] = [
  ...PROJECT_SECTIONS,
  "home",
  ...PERSONAL_SECTIONS,
];
export const CREATABLE_SECTIONS: readonly SectionId[] = [
  "tasks",
  "wiki",
  "meetings",
  "topics",
  "deadlines",
];

const has = (list: readonly string[], value: unknown): boolean =>
  typeof value === "string" && list.includes(value);

export function isSectionId(value: unknown): value is SectionId {
  return has(ALL_SECTIONS, value);
}

/** One of the six sections that a project switches on or off and that a link can visit. */
export function isProjectSection(section: unknown): section is ProjectSectionId {
  return has(PROJECT_SECTIONS, section);
}

/** Shown by the project screens: home or a project section. */
export function isProjectPage(section: unknown): boolean {
  return section === "home" || isProjectSection(section);
}

/** With a project selected, the section shows that project's content. */
export function isProjectScoped(section: unknown): boolean {
  return isProjectPage(section) || section === "tasks";
}

/** Stays selected when the project is closed, deleted or forgotten. */
export function keepsWithoutProject(section: unknown): boolean {
  return section === "tasks" || section === "reminders" || section === "settings";
}

/** Stays selected when another project is selected. */
export function keepsOnProjectSwitch(section: unknown): boolean {
  return section === "tasks";
}

/** Never shown with a project selected. */
export function isPersonalOnly(section: unknown): boolean {
  return section === "overview" || section === "reminders";
}

/** Offered under "Personal" in the rail. */
export function isPersonalSection(section: unknown): boolean {
  return section === "overview" || section === "tasks" || section === "reminders";
}

/** Project sections only, each once, in canonical order. */
export function normalizeSections(sections: readonly unknown[]): ProjectSectionId[] {
  return PROJECT_SECTIONS.filter((section) => sections.includes(section));
}

/** A project's enabled sections from its stored `sections` (null or missing: the defaults). */
export function projectSectionsOf(
  sections: readonly unknown[] | null | undefined,
): ProjectSectionId[] {
  if (sections === null || sections === undefined) return [...DEFAULT_PROJECT_SECTIONS];
  return normalizeSections(sections);
}

export type NavigationScope =
  { kind: "settings" } | { kind: "all" } | { kind: "project"; id: string };

export function scopeOf(
  selectedProjectId: string | null,
  selectedSection: SectionId,
): NavigationScope {
  if (selectedSection === "settings") return { kind: "settings" };
  if (selectedProjectId === null || !isProjectScoped(selectedSection)) return { kind: "all" };
  return { kind: "project", id: selectedProjectId };
}

/** "No pages yet", "1 page", "2 pages". */
export function countPhrase(count: number, noun: string): string {
  if (count === 0) return `No ${noun}s yet`;
  return `${count} ${noun}${count === 1 ? "" : "s"}`;
}

export interface SectionInfo {
  id: ProjectSectionId;
  label: string;
  /** A lucide icon name. */
  icon: string;
  noun: string;
  description: string;
}

export const SECTION_REGISTRY: Readonly<Record<ProjectSectionId, SectionInfo>> = {
  wiki: {
    id: "wiki",
    label: "Wiki",
    icon: "file-text",
    noun: "page",
    description: "Pages and notes that outlive a meeting",
  },
  meetings: {
    id: "meetings",
    label: "Meetings",
    icon: "calendar",
    noun: "meeting",
    description: "Dated notes, one per meeting",
  },
  topics: {
    id: "topics",
    label: "Topics",
    icon: "message-circle",
    noun: "topic",
    description: "Threaded discussions that reach a resolution",
  },
  actors: {
    id: "actors",
    label: "Actors",
    icon: "user",
    noun: "actor",
    description: "People and teams involved in the project",
  },
  deadlines: {
    id: "deadlines",
    label: "Deadlines",
    icon: "calendar-days",
    noun: "deadline",
    description: "Dates the project is measured against",
  },
  standups: {
    id: "standups",
    label: "Standups",
    icon: "sun",
    noun: "standup",
    description: "What happened, day by day",
  },
};

export const SECTION_LABELS: Readonly<Record<SectionId, { label: string; icon: string }>> = {
  ...Object.fromEntries(
    PROJECT_SECTIONS.map((id) => [
      id,
      { label: SECTION_REGISTRY[id].label, icon: SECTION_REGISTRY[id].icon },
    ]),
  ),
  home: { label: "Home", icon: "house" },
  overview: { label: "Overview", icon: "layout-dashboard" },
  tasks: { label: "Tasks", icon: "square-kanban" },
  reminders: { label: "Reminders", icon: "bell" },
  settings: { label: "Settings", icon: "settings-2" },
} as Record<SectionId, { label: string; icon: string }>;
