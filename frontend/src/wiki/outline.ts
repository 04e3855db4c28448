import { inlineText } from "../controls";
import { contentNodes, nodePlainText, WIKI_CONTENT_GROUP } from "./search";

// What the page view works out from a page's node tree: its content groups in reading order, the
// word count, and the outline of its level 1 to 3 headings.

export interface TreeNode {
  id: string;
  type: string;
  position: number;
  content: unknown;
  children?: readonly TreeNode[];
}

export const WORDS_PER_MINUTE = 200;
const HEADING = "urn:qd:node:rtt:heading";

/** The page's content groups, depth first with each level by position. */
export function contentGroups(tree: readonly TreeNode[]): TreeNode[] {
  const groups: TreeNode[] = [];
  const visit = (level: readonly TreeNode[]) => {
    const ordered = [...level].sort((a, b) => a.position - b.position);
    for (const node of ordered) {
      if (node.type === WIKI_CONTENT_GROUP) groups.push(node);
      visit(node.children ?? []);
    }
  };
  visit(tree);
  return groups;
}

// What each content group holds is worked out once per content: every change of a block works
// the page's count and outline out again, and every other group's content is the same object as
// before it (a content is never changed in place, only replaced).
function perContent<T>(work: (content: unknown) => T): (content: unknown) => T {
  const known = new WeakMap<object, T>();
  return (content) => {
    if (content === null || typeof content !== "object") return work(content);
    let value = known.get(content);
    if (value === undefined) {
      value = work(content);
      known.set(content, value);
    }
    return value;
  };
}

const wordsOf = perContent((content) => {
  let words = 0;
  for (const node of contentNodes(content))
    words += nodePlainText(node)
      .split(/\s+/)
      .filter((word) => word !== "").length;
  return words;
});

export function countWords(groups: readonly TreeNode[]): number {
  let words = 0;
  for (const group of groups) words += wordsOf(group.content);
  return words;
}

export function readingMinutes(words: number): number {
  return Math.max(1, Math.ceil(words / WORDS_PER_MINUTE));
}

export type OutlineLevel = 1 | 2 | 3;

export interface OutlineEntry {
  key: string;
  level: OutlineLevel;
  text: string;
  target: { groupId: string; nth: number };
}

export interface Outline {
  headings: OutlineEntry[];
  /** Per content group, its level 1 to 3 headings, empty ones included. */
  counts: Record<string, number>;
}

function headingLevel(node: Record<string, unknown>): number {
  const attrs = node.attrs as Record<string, unknown> | undefined;
  const level = attrs?.level;
  return typeof level === "number" && Number.isInteger(level) && level >= 1 && level <= 6
    ? level
    : 1;
}

/** A group's level 1 to 3 headings: the count, empty ones included, and those with a text. */
const headingsOf = perContent((content) => {
  const named: { nth: number; level: OutlineLevel; text: string }[] = [];
  let nth = 0;
  for (const raw of contentNodes(content)) {
    if (raw === null || typeof raw !== "object") continue;
    const node = raw as Record<string, unknown>;
    if (node.type !== HEADING) continue;
    const level = headingLevel(node);
    if (level > 3) continue;
    const children = Array.isArray(node.children) ? node.children : [];
    const text = inlineText(children).replace(/\s+/g, " ").trim();
    if (text !== "") named.push({ nth, level: level as OutlineLevel, text });
    nth += 1;
  }
  return { count: nth, named };
});

export function pageOutline(groups: readonly TreeNode[]): Outline {
  const headings: OutlineEntry[] = [];
  const counts: Record<string, number> = {};
  for (const group of groups) {
    const { count, named } = headingsOf(group.content);
    for (const { nth, level, text } of named)
      headings.push({
        key: `${group.id}:${nth}`,
        level,
        text,
        target: { groupId: group.id, nth },
      });
    counts[group.id] = count;
  }
  return { headings, counts };
}

/**
 * The element of a heading on the screen: among the direct h1 to h3 children of its group's
 * editor, or of its static drawing while the group is far from view, the nth, when their number
 * matches the outline's count and the level agrees.
 */
export function headingElement(
  article: ParentNode,
  entry: OutlineEntry,
  counts: Record<string, number>,
): HTMLElement | null {
  const editor = article.querySelector(
    `[data-node-id="${entry.target.groupId.replace(/["\\]/g, "\\$&")}"] :is(.ProseMirror, .rich-static)`,
  );
  if (!editor) return null;
  const found = Array.from(editor.children).filter((child) => /^H[123]$/.test(child.tagName));
  if (found.length !== counts[entry.target.groupId]) return null;
  const element = found[entry.target.nth];
  return element && element.tagName === `H${entry.level}` ? (element as HTMLElement) : null;
}

/** The reading line lies this far below the top of the scrolling area. */
export const READING_LINE = 16;

/**
 * The heading being read: the last whose top is at or above the reading line (the first when
 * none is), or the last when the area is scrolled to its very bottom.
 */
export function currentHeadingIndex(
  count: number,
  area: { scrollTop: number; scrollHeight: number; clientHeight: number; top: number },
  topOf: (index: number) => number | null,
): number {
  if (count === 0) return 0;
  const scrollable = area.scrollHeight > area.clientHeight;
  if (scrollable && area.scrollTop + area.clientHeight >= area.scrollHeight - 1) return count - 1;
  let current = 0;
  for (let i = 0; i < count; i++) {
    const top = topOf(i) ?? Number.POSITIVE_INFINITY;
    if (top <= area.top + READING_LINE) current = i;
  }
  return current;
}
