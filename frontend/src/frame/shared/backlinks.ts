import { shortDate } from "../dates";
import type { NavigationTarget } from "../navigation";

export interface SourceProject {
  id: string;
  name: string;
}

export type TaskProject =
  | { state: "none" }
  | { state: "known"; id: string; name: string }
  | { state: "unknown"; id: string };

// A backlink as the wiki data module hands it over: a stand-up's day is kept only when it is a
// real day, else the text moves to `rawDay`.
export type Backlink =
  | { kind: "page"; id: string; title: string; project: SourceProject }
  | { kind: "meeting"; id: string; title: string; project: SourceProject }
  | { kind: "topic"; id: string; name: string; project: SourceProject }
  | {
      kind: "thread";
      threadId: string;
      name: string;
      topicId: string;
      topicName: string;
      project: SourceProject;
    }
  | { kind: "task"; id: string; title: string; project: TaskProject }
  | { kind: "standup"; day: string | null; rawDay?: string; project: SourceProject }
  | { kind: "home"; project: SourceProject };

export type BacklinkKind = Backlink["kind"];

export interface BacklinkEntry {
  key: string;
  words: string;
  title: string;
  target: NavigationTarget;
  kind: BacklinkKind;
  order: string;
}

export const BACKLINK_KIND_ORDER: Record<BacklinkKind, number> = {
  page: 0,
  meeting: 1,
  topic: 2,
  thread: 2,
  task: 3,
  standup: 4,
  home: 5,
};

const SEPARATOR = " \u00b7 ";

function projectSuffix(record: Backlink, readingProjectId: string): string {
  const project = record.project;
  if (record.kind === "task") {
    const state = (project as TaskProject).state;
    if (state === "none") return `${SEPARATOR}No project`;
    if (state === "unknown") return `${SEPARATOR}Unknown project`;
  }
  const known = project as SourceProject;
  return known.id === readingProjectId ? "" : `${SEPARATOR}${known.name}`;
}

function standupDayText(record: Extract<Backlink, { kind: "standup" }>): string {
  return record.day ?? record.rawDay ?? "";
}

function label(record: Backlink): string {
  switch (record.kind) {
    case "page":
    case "meeting":
    case "task":
      return record.title;
    case "topic":
      return record.name;
    case "thread":
      return `Thread in ${record.topicName}`;
    case "standup": {
      const day = record.day !== null ? shortDate(record.day) : record.rawDay || "Date unreadable";
      return `Standup${SEPARATOR}${day}`;
    }
    case "home":
      return "Home";
  }
}

function tooltip(record: Backlink): string {
  if (record.kind === "thread") return `Thread \u201c${record.name}\u201d in ${record.topicName}`;
  return label(record);
}

function key(record: Backlink): string {
  switch (record.kind) {
    case "page":
    case "meeting":
    case "topic":
    case "task":
      return `${record.kind}:${record.id}`;
    case "thread":
      return `thread:${record.threadId}`;
    case "standup":
      return `standup:${record.project.id}:${standupDayText(record)}`;
    case "home":
      return `home:${record.project.id}`;
  }
}

function open(
  id: string,
  section: NavigationTarget["section"],
  how: "page" | "task" | "section",
  targetId?: string,
): NavigationTarget {
  return how === "section"
    ? { project: "open", id, section, open: "section" }
    : { project: "open", id, section, open: how, targetId };
}

function target(record: Backlink): NavigationTarget {
  switch (record.kind) {
    case "page":
      return open(record.project.id, "wiki", "page", record.id);
    case "meeting":
      return open(record.project.id, "meetings", "page", record.id);
    case "topic":
      return open(record.project.id, "topics", "page", record.id);
    case "thread":
      return open(record.project.id, "topics", "page", record.topicId);
    case "task":
      if (record.project.state === "known")
        return open(record.project.id, "tasks", "task", record.id);
      return { project: "close", section: "tasks", open: "task", targetId: record.id };
    case "standup":
      return record.day !== null
        ? open(record.project.id, "standups", "page", record.day)
        : open(record.project.id, "standups", "section");
    case "home":
      return open(record.project.id, "home", "section");
  }
}

function compareCodeUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

export function buildBacklinkEntries(
  records: readonly Backlink[],
  readingProjectId: string,
): BacklinkEntry[] {
  const entries = records.map((record): BacklinkEntry => {
    const suffix = projectSuffix(record, readingProjectId);
    const words = label(record) + suffix;
    return {
      key: key(record),
      words,
      title: tooltip(record) + suffix,
      target: target(record),
      kind: record.kind,
      order: record.kind === "standup" ? standupDayText(record) : words,
    };
  });
  const collator = new Intl.Collator();
  return entries.sort(
    (a, b) =>
      BACKLINK_KIND_ORDER[a.kind] - BACKLINK_KIND_ORDER[b.kind] ||
      collator.compare(a.order, b.order) ||
      compareCodeUnits(a.key, b.key),
  );
}

/** A failed read may say why: the core's text. */
export type LoadState<T> =
  { status: "failed"; reason?: string } | { status: "loading" } | { status: "ready"; value: T };

export type BacklinkListState =
  { state: "failed"; reason?: string } | { state: "list"; entries: readonly BacklinkEntry[] };

export function backlinkListState(
  load: LoadState<readonly BacklinkEntry[]>,
): BacklinkListState | undefined {
  if (load.status === "failed")
    return load.reason === undefined
      ? { state: "failed" }
      : { state: "failed", reason: load.reason };
  if (load.status === "ready" && load.value.length > 0)
    return { state: "list", entries: load.value };
  return undefined;
}

export type BacklinkPanel =
  | { outline: true; links: BacklinkListState | undefined }
  | { outline: false; links: BacklinkListState };

export function backlinkPanel(
  hasOutline: boolean,
  load: LoadState<readonly BacklinkEntry[]>,
  sideColumnShown: boolean,
): BacklinkPanel | undefined {
  if (!sideColumnShown) return undefined;
  const links = backlinkListState(load);
  if (hasOutline) return { outline: true, links };
  return links ? { outline: false, links } : undefined;
}

// Backlinks change whenever any other record is edited, so a page view always asks again.
export const BACKLINK_QUERY_OPTIONS = { staleTime: 0, refetchOnMount: "always" } as const;
