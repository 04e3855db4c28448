import type {
  Backlink as WireBacklink,
  Node as NodeRecord,
  WikiPage as WikiRecord,
} from "../frame/bridge";
import { isValidDay } from "../frame/dates";
import type { Backlink } from "../frame/shared/backlinks";

// A project's wiki pages as the section holds them, and the page tree they form.

export interface WikiPage {
  id: string;
  projectId: string;
  parentPageId: string | null;
  title: string;
  position: number;
  createdAt: string;
  updatedAt: string;
}

export interface WikiPageWithNodes extends WikiPage {
  nodes: NodeRecord[];
}

// The page list's cache entry is shared with the frame, which keeps the core's records as they
// came (no parent key for a top-level page): every reader goes through this.
export function toWikiPage(record: WikiRecord | WikiPage): WikiPage {
  return {
    id: record.id,
    projectId: record.projectId,
    parentPageId: record.parentPageId ?? null,
    title: record.title,
    position: record.position,
    createdAt: record.createdAt ?? "",
    updatedAt: record.updatedAt ?? "",
  };
}

export function toWikiPageWithNodes(record: WikiRecord): WikiPageWithNodes {
  return {
    ...toWikiPage(record),
    nodes: (record.nodes ?? []).filter((node): node is NodeRecord => node != null),
  };
}

/** A backlink as sent, except that a stand-up's day that is not a real day moves to `rawDay`. */
export function toBacklink(wire: WireBacklink): Backlink {
  if (wire.kind !== "standup") return wire;
  return isValidDay(wire.day)
    ? { kind: "standup", project: wire.project, day: wire.day }
    : { kind: "standup", project: wire.project, day: null, rawDay: wire.day };
}

/** The pages under each parent (null: the top level), each level ordered as `childPages`. */
export function pagesByParent<P extends WikiPage>(pages: readonly P[]): Map<string | null, P[]> {
  const grouped = new Map<string | null, P[]>();
  for (const page of pages) {
    const parent = page.parentPageId ?? null;
    const level = grouped.get(parent);
    if (level) level.push(page);
    else grouped.set(parent, [page]);
  }
  for (const level of grouped.values()) level.sort((a, b) => a.position - b.position);
  return grouped;
}

/** The pages under `parentId` (null: the top level), by position; equal positions keep list order. */
export function childPages<P extends WikiPage>(pages: readonly P[], parentId: string | null): P[] {
  return pagesByParent(pages).get(parentId) ?? [];
}

/** The page and every page below it, as the core deletes them. */
export function wikiSubtreeIds(pages: readonly WikiPage[], id: string): Set<string> {
  const ids = new Set([id]);
  for (let grew = true; grew;) {
    grew = false;
    for (const page of pages) {
      const parent = page.parentPageId ?? null;
      if (parent !== null && ids.has(parent) && !ids.has(page.id)) {
        ids.add(page.id);
        grew = true;
      }
    }
  }
  return ids;
}
