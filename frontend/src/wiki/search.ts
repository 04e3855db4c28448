import { inlineText, isInlineNode } from "../controls";
import type { WikiPageWithNodes } from "./model";

// The wiki's text search: every page's title and the plain text of its blocks.

export const WIKI_CONTENT_GROUP = "urn:qd:node:wiki-content-group";
const MARKDOWN_FILE = "urn:qd:node:rtt:markdown-file";

const SNIPPET_BEFORE = 40;
const SNIPPET_AFTER = 60;
const ELLIPSIS = "\u2026";

function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** The words of one rich-text node and everything below it. */
export function nodePlainText(node: unknown): string {
  if (!isObject(node)) return "";
  const children = Array.isArray(node.children) ? node.children : [];
  const parts: string[] = [];
  if (children.some(isInlineNode)) parts.push(inlineText(children));
  if (node.type === MARKDOWN_FILE && isObject(node.attrs) && typeof node.attrs.path === "string")
    parts.push(node.attrs.path);
  for (const child of children) if (!isInlineNode(child)) parts.push(nodePlainText(child));
  return parts.filter((part) => part !== "").join(" ");
}

/** The rich-text nodes a content group holds (none when its content has no list of them). */
export function contentNodes(content: unknown): unknown[] {
  return isObject(content) && Array.isArray(content.nodes) ? content.nodes : [];
}

// Any other block keeps its words in its content: texts, lists and objects, never a "type".
function contentText(value: unknown): string {
  if (typeof value === "string") return value;
  if (Array.isArray(value)) return value.map(contentText).join(" ");
  if (isObject(value))
    return Object.entries(value)
      .filter(([key]) => key !== "type")
      .map(([, inner]) => contentText(inner))
      .join(" ");
  return "";
}

export function pageSearchText(nodes: readonly { type: string; content: unknown }[]): string {
  return nodes
    .map((node) =>
      node.type === WIKI_CONTENT_GROUP
        ? contentNodes(node.content).map(nodePlainText).join(" ")
        : contentText(node.content),
    )
    .join(" ");
}

/** The words around the first match of `query` (lower case), or null when there is none. */
export function searchSnippet(
  text: string,
  query: string,
  lower = text.toLowerCase(),
): string | null {
  const at = lower.indexOf(query);
  if (at < 0 || query === "") return null;
  const start = Math.max(0, at - SNIPPET_BEFORE);
  const end = Math.min(text.length, at + query.length + SNIPPET_AFTER);
  const body = text.slice(start, end).trim();
  return `${start > 0 ? ELLIPSIS : ""}${body}${end < text.length ? ELLIPSIS : ""}`;
}

export interface WikiSearchHit {
  page: WikiPageWithNodes;
  snippet: string | null;
}

interface PageText {
  text: string;
  lower: string;
  title: string;
}

// Each keystroke searches again; a page's text is worked out once for each page record the
// search list holds.
const pageTexts = new WeakMap<WikiPageWithNodes, PageText>();

function textOf(page: WikiPageWithNodes): PageText {
  let known = pageTexts.get(page);
  if (known === undefined) {
    const text = pageSearchText(page.nodes);
    known = { text, lower: text.toLowerCase(), title: page.title.toLowerCase() };
    pageTexts.set(page, known);
  }
  return known;
}

/** Pages whose title or text holds `query` (already trimmed and lower-cased), in list order. */
export function searchPages(pages: readonly WikiPageWithNodes[], query: string): WikiSearchHit[] {
  const hits: WikiSearchHit[] = [];
  if (query === "") return hits;
  for (const page of pages) {
    const { text, lower, title } = textOf(page);
    const snippet = searchSnippet(text, query, lower);
    if (snippet !== null || title.includes(query)) hits.push({ page, snippet });
  }
  return hits;
}

export function resultsHeading(count: number, typed: string): string {
  return `${count} result${count === 1 ? "" : "s"} for "${typed}"`;
}
