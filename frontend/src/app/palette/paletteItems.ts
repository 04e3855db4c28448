import { SECTION_LABELS, type NavigationTarget, type SectionId } from "../../frame/navigation";
import { shortcutHint } from "../../frame/main/railModel";

export interface PaletteProject {
  id: string;
  name: string;
}

export interface PaletteRecord {
  id: string;
  projectId: string;
}

export type PaletteChoice =
  | { kind: "project"; projectId: string }
  | { kind: "navigate"; target: NavigationTarget }
  | { kind: "section"; section: SectionId };

export interface PaletteItem {
  key: string;
  match: string;
  /** `match` without its trailing blanks, lower-cased, for `searchPrefilter`. */
  folded: string;
  icon: string;
  text: string;
  aside?: string;
  hint?: string;
  choice: PaletteChoice;
}

export interface PaletteGroup {
  heading: "Projects" | "Wiki Pages" | "Meetings" | "Deadlines" | "Actions";
  items: PaletteItem[];
}

export const PALETTE_ACTIONS = [
  "overview",
  "tasks",
  "reminders",
  "settings",
] as const satisfies readonly SectionId[];

function open(record: PaletteRecord, section: SectionId): PaletteChoice {
  return {
    kind: "navigate",
    target: { project: "open", id: record.projectId, section, open: "page", targetId: record.id },
  };
}

function item(fields: Omit<PaletteItem, "folded">): PaletteItem {
  return Object.assign(fields, { folded: fields.match.trimEnd().toLowerCase() });
}

/**
 * The check that leaves out, unscored, items that `search` scores 0 against: those lacking one of
 * the characters it needs. The scorer compares the query and the text lower-cased, every blank and
 * hyphen as a space, and finds each character of the query in the text, or passes over it when it
 * equals the text's character just before the one it found or the query's character just before
 * it: either way every character it reads is in the text. It reads as many characters of the
 * lower-cased query as the query has, which lower-casing can make longer ("İ" becomes "i" and a
 * combining dot, and the scorer reads only the "i"). Blanks are not looked for.
 */
export function searchPrefilter(search: string): (item: PaletteItem) => boolean {
  const read = search.toLowerCase().replace(/[\s-]/g, " ").slice(0, search.length);
  const needed = [...new Set(read.split(""))].filter((character) => character !== " ");
  return (item) => needed.every((character) => item.folded.includes(character));
}

/** The palette's groups in their fixed order; every group but "Actions" only when it has items. */
export function buildPaletteGroups(input: {
  projects: readonly PaletteProject[];
  wikiPages: readonly (PaletteRecord & { title: string })[];
  meetings: readonly (PaletteRecord & { title: string; date?: string | null })[];
  deadlines: readonly (PaletteRecord & { name: string })[];
}): PaletteGroup[] {
  const names = new Map(input.projects.map((project) => [project.id, project.name]));
  const projectName = (id: string) => names.get(id) ?? "";
  const groups: PaletteGroup[] = [
    {
      heading: "Projects",
      items: input.projects.map((project, position) =>
        item({
          key: `project:${project.id}`,
          match: `project ${project.name}`,
          icon: "folder",
          text: project.name,
          hint: shortcutHint(position),
          choice: { kind: "project", projectId: project.id },
        }),
      ),
    },
    {
      heading: "Wiki Pages",
      items: input.wikiPages.map((page) =>
        item({
          key: `wiki:${page.id}`,
          match: `wiki ${page.title} ${projectName(page.projectId)}`,
          icon: "file-text",
          text: page.title,
          aside: projectName(page.projectId),
          choice: open(page, "wiki"),
        }),
      ),
    },
    {
      heading: "Meetings",
      items: input.meetings.map((meeting) => {
        const day = (meeting.date ?? "").slice(0, 10);
        return item({
          key: `meeting:${meeting.id}`,
          match: `meeting ${meeting.title} ${day} ${projectName(meeting.projectId)}`,
          icon: "calendar",
          text: meeting.title,
          aside: day,
          choice: open(meeting, "meetings"),
        });
      }),
    },
    {
      heading: "Deadlines",
      items: input.deadlines.map((deadline) =>
        item({
          key: `deadline:${deadline.id}`,
          match: `deadline ${deadline.name} ${projectName(deadline.projectId)}`,
          icon: "calendar-days",
          text: deadline.name,
          aside: projectName(deadline.projectId),
          choice: open(deadline, "deadlines"),
        }),
      ),
    },
    {
      heading: "Actions",
      items: PALETTE_ACTIONS.map((section) =>
        item({
          key: `action:${section}`,
          match: `action go to ${SECTION_LABELS[section].label}`,
          icon: SECTION_LABELS[section].icon,
          text: `Go to ${SECTION_LABELS[section].label}`,
          choice: { kind: "section", section },
        }),
      ),
    },
  ];
  return groups.filter((group) => group.heading === "Actions" || group.items.length > 0);
}

/**
 * The groups as the list library shows them for a query: with an empty query all of them as they
 * are; otherwise each item scored by `score` against its match text (the library trims an item's
 * value, so trailing blanks are not scored), items scoring 0 left out, the rest ordered by score
 * within their group, and the groups by their best score (both sorts stable, so ties keep their
 * order), a group without items left out; items that `searchPrefilter` leaves out are not scored,
 * so `score` must score 0 wherever it does, as the list library's scorer does. `matched` holds the matching items in their groups'
 * fixed order: a longer query that begins with this one matches only among them, since every
 * character of a query must appear in the text in order.
 */
export function filterPaletteGroups(
  groups: readonly PaletteGroup[],
  search: string,
  score: (text: string, search: string) => number,
): { shown: PaletteGroup[]; matched: PaletteGroup[] } {
  if (search === "") return { shown: [...groups], matched: [...groups] };
  const ranked: { group: PaletteGroup; best: number }[] = [];
  const matched: PaletteGroup[] = [];
  const mayMatch = searchPrefilter(search);
  for (const group of groups) {
    const scored: { item: PaletteItem; score: number }[] = [];
    for (const item of group.items) {
      if (!mayMatch(item)) continue;
      const value = score(item.match.trimEnd(), search);
      if (value > 0) scored.push({ item, score: value });
    }
    if (scored.length === 0) continue;
    matched.push({ heading: group.heading, items: scored.map((entry) => entry.item) });
    scored.sort((a, b) => b.score - a.score);
    ranked.push({
      group: { heading: group.heading, items: scored.map((entry) => entry.item) },
      best: scored[0].score,
    });
  }
  ranked.sort((a, b) => b.best - a.best);
  return { shown: ranked.map((entry) => entry.group), matched };
}
