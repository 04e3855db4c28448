// What the slash menu offers, which items it shows for a filter and an expanded command, and how
// the arrow keys move over them.

export type SlashCommandId =
  | "meeting"
  | "wiki"
  | "topic"
  | "actor"
  | "task"
  | "deadline"
  | "reminder"
  | "file"
  | "markdown"
  | "panel"
  | "code"
  | "checklist";

export type ListCommandId = "meeting" | "wiki" | "topic" | "actor" | "task" | "deadline";

export interface SlashCommand {
  id: SlashCommandId;
  label: string;
  description: string;
  kind: "list" | "now" | "row";
}

export const slashCommands: readonly SlashCommand[] = [
  { id: "meeting", label: "Meeting", description: "Link a meeting note", kind: "list" },
  { id: "wiki", label: "Page", description: "Link a wiki page", kind: "list" },
  { id: "topic", label: "Topic", description: "Link a discussion topic", kind: "list" },
  { id: "actor", label: "Actor", description: "Mention a person", kind: "list" },
  { id: "task", label: "Task", description: "Mention a task", kind: "list" },
  { id: "deadline", label: "Deadline", description: "Mention a deadline", kind: "list" },
  { id: "reminder", label: "Reminder", description: "Set a reminder", kind: "now" },
  { id: "file", label: "File", description: "Attach a file or image", kind: "now" },
  { id: "markdown", label: "Markdown", description: "Show a markdown file", kind: "now" },
  { id: "panel", label: "Panel", description: "Warning / error callout", kind: "row" },
  { id: "code", label: "Code", description: "Insert a code block", kind: "now" },
  { id: "checklist", label: "Checklist", description: "A list of tickable items", kind: "now" },
];

export const ALL_COMMANDS: readonly SlashCommandId[] = slashCommands.map((c) => c.id);

export type PanelVariant = "warning" | "error" | "success";

export const panelVariants: readonly { id: PanelVariant; label: string }[] = [
  { id: "warning", label: "Warning" },
  { id: "error", label: "Error" },
  { id: "success", label: "Success" },
];

export const searchPlaceholders: Readonly<Record<ListCommandId, string>> = {
  meeting: "Search meetings\u2026",
  actor: "Search actors\u2026",
  wiki: "Search pages\u2026",
  task: "Search tasks\u2026",
  topic: "Search topics\u2026",
  deadline: "Search deadlines\u2026",
};

export const createLabels: Readonly<Record<ListCommandId, string>> = {
  meeting: "Create new meeting",
  actor: "Create new actor",
  wiki: "Create new page",
  task: "Create new task",
  topic: "Create new topic",
  deadline: "Create new deadline",
};

export const taskProjectNotices = {
  group: "Assign this task to a project first \u2014 groups belong to one project.",
  deadline: "Assign this task to a project first \u2014 deadlines belong to one project.",
  mention: "Assign this task to a project to mention its meetings, pages and deadlines.",
  reminder: "Assign this task to a project first \u2014 reminders are filed under one.",
} as const;

export function projectRequiredNotice(
  projectId: string | null | undefined,
  kind: keyof typeof taskProjectNotices,
): string | null {
  return projectId ? null : taskProjectNotices[kind];
}

/** The commands a task without a project can still use. */
export const TASK_WITHOUT_PROJECT: readonly SlashCommandId[] = [
  "task",
  "panel",
  "code",
  "checklist",
  "markdown",
];

export interface MeetingRecord {
  id: string;
  title: string;
  date: string;
}
export interface ActorRecord {
  id: string;
  name: string;
  lastName: string;
}
export interface DeadlineRecord {
  id: string;
  name: string;
  date: string;
}
export interface TitledRecord {
  id: string;
  title: string;
}
export interface NamedRecord {
  id: string;
  name: string;
}

export type MenuItem =
  | { kind: "command"; command: SlashCommand }
  | { kind: "meeting-create" | "actor-create" | "deadline-create" }
  | { kind: "wiki-create" | "task-create" | "topic-create" }
  | { kind: "meeting-item"; record: MeetingRecord }
  | { kind: "actor-item"; record: ActorRecord }
  | { kind: "deadline-item"; record: DeadlineRecord }
  | { kind: "wiki-item"; record: TitledRecord }
  | { kind: "task-item"; record: TitledRecord }
  | { kind: "topic-item"; record: NamedRecord }
  | { kind: "panel-variant"; variant: PanelVariant };

/** The records the lists draw from, the menu's own context already left out. */
export interface MenuRecords {
  meetings: readonly MeetingRecord[];
  actors: readonly ActorRecord[];
  deadlines: readonly DeadlineRecord[];
  wikiPages: readonly { id: string; title: string | null | undefined }[];
  tasks: readonly TitledRecord[];
  topics: readonly NamedRecord[];
}

/** The command items: offered, with a panel handler for "panel", labels starting with the filter. */
export function commandItems(
  filter: string,
  offered: readonly SlashCommandId[],
  hasPanel: boolean,
): MenuItem[] {
  const start = filter.toLowerCase();
  return slashCommands
    .filter((c) => offered.includes(c.id) && (c.id !== "panel" || hasPanel))
    .filter((c) => c.label.toLowerCase().startsWith(start))
    .map((command) => ({ kind: "command", command }));
}

/** The list under an expanded command: its create entry and the records matching the search. */
export function listItems(
  expanded: SlashCommandId | null,
  search: string,
  records: MenuRecords,
): MenuItem[] {
  const s = search.toLowerCase();
  const has = (text: string | null | undefined) => (text ?? "").toLowerCase().includes(s);
  switch (expanded) {
    case "actor":
      return [
        { kind: "actor-create" },
        ...records.actors
          .filter((a) => has(`${a.name} ${a.lastName}`))
          .map((record) => ({ kind: "actor-item" as const, record })),
      ];
    case "meeting":
      return [
        { kind: "meeting-create" },
        ...records.meetings
          .filter((m) => has(m.title))
          .map((record) => ({ kind: "meeting-item" as const, record })),
      ];
    case "deadline":
      return [
        { kind: "deadline-create" },
        ...records.deadlines
          .filter((d) => has(d.name))
          .map((d) => ({
            kind: "deadline-item" as const,
            record: { id: d.id, name: d.name, date: d.date },
          })),
      ];
    case "wiki":
      return [
        { kind: "wiki-create" },
        ...records.wikiPages
          .filter((p) => has(p.title))
          .map((p) => ({ kind: "wiki-item" as const, record: { id: p.id, title: p.title ?? "" } })),
      ];
    case "task":
      return [
        { kind: "task-create" },
        ...records.tasks
          .filter((t) => has(t.title))
          .map((record) => ({ kind: "task-item" as const, record })),
      ];
    case "topic":
      return [
        { kind: "topic-create" },
        ...records.topics
          .filter((t) => has(t.name))
          .map((record) => ({ kind: "topic-item" as const, record })),
      ];
    case "panel":
      return panelVariants.map((v) => ({ kind: "panel-variant", variant: v.id }));
    default:
      return [];
  }
}

export type MenuKey = "ArrowUp" | "ArrowDown" | "ArrowLeft" | "ArrowRight" | "Home" | "End";

const REGION_KEYS: Readonly<Record<"grid" | "row" | "column" | "empty", readonly string[]>> = {
  grid: ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End"],
  row: ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End"],
  column: ["ArrowUp", "ArrowDown", "Home", "End"],
  empty: ["ArrowUp", "ArrowDown"],
};

export interface MenuGrid {
  /** The number of command items. */
  commands: number;
  /** The number of list items under them. */
  list: number;
  /** The axis of the list: panel variants lie in a row, every other list in a column. */
  axis: "row" | "column";
  columns: number;
}

/** The next highlighted index for a key, or null when the key is not the menu's. */
export function navigateMenu(key: string, index: number, grid: MenuGrid): number | null {
  const g = grid.commands;
  const l = grid.list;
  const total = g + l;
  const i = Math.max(0, Math.min(index, total - 1));
  const region = total === 0 ? "empty" : i < g ? "grid" : grid.axis;
  if (!REGION_KEYS[region].includes(key)) return null;
  if (region === "empty") return index;
  const first = g;
  const last = g + l - 1;
  if (region === "grid") {
    const c = Math.max(1, grid.columns);
    const r = Math.floor(i / c);
    const rowStart = r * c;
    const rowEnd = Math.min(rowStart + c - 1, g - 1);
    const lastRow = Math.floor((g - 1) / c);
    switch (key) {
      case "ArrowLeft":
        return i === rowStart ? i : i - 1;
      case "ArrowRight":
        return i === rowEnd ? i : i + 1;
      case "ArrowUp":
        return r > 0 ? i - c : i;
      case "ArrowDown":
        if (r < lastRow) return Math.min(i + c, g - 1);
        return l > 0 ? first : i;
      case "Home":
        return rowStart;
      default:
        return rowEnd;
    }
  }
  if (region === "column") {
    switch (key) {
      case "ArrowUp":
        return i > first ? i - 1 : g > 0 ? g - 1 : i;
      case "ArrowDown":
        return Math.min(i + 1, last);
      case "Home":
        return first;
      default:
        return last;
    }
  }
  switch (key) {
    case "ArrowLeft":
      return Math.max(i - 1, first);
    case "ArrowRight":
      return Math.min(i + 1, last);
    case "ArrowUp":
      return g > 0 ? g - 1 : i;
    case "ArrowDown":
      return i;
    case "Home":
      return first;
    default:
      return last;
  }
}

/** The number of columns a computed grid-template-columns value lays out. */
export function countGridColumns(template: string): number {
  const value = template.trim();
  if (value === "" || value === "none") return 0;
  const repeat = /^repeat\(\s*(\d+)\s*,/.exec(value);
  if (repeat) return Number(repeat[1]);
  let depth = 0;
  let tracks = 1;
  for (let k = 0; k < value.length; k++) {
    const ch = value[k];
    if (ch === "(") depth++;
    else if (ch === ")") depth--;
    else if (depth === 0 && /\s/.test(ch) && !/\s/.test(value[k - 1])) tracks++;
  }
  return tracks;
}

/** What a key does in the search field of an expanded command; null lets the field have it. */
export type SearchKeyAction = "navigate" | "confirm" | "collapse" | "close";

export function searchFieldKey(key: string, expanded: boolean): SearchKeyAction | null {
  switch (key) {
    case "ArrowUp":
    case "ArrowDown":
      return "navigate";
    case "Enter":
      return "confirm";
    case "Escape":
      return expanded ? "collapse" : "close";
    default:
      return null;
  }
}

/**
 * The highlighted index once the search text changed: with text typed, the first record it
 * matches (so Enter takes it), or the create entry when none does; with none, the first command.
 */
export function highlightForSearch(
  commandCount: number,
  list: readonly MenuItem[],
  search: string,
): number {
  if (search.trim() === "" || list.length === 0) return 0;
  const record = list.findIndex((item) => !item.kind.endsWith("-create"));
  return commandCount + Math.max(record, 0);
}
