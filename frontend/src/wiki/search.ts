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

/** A page with its search text, worked out once for each page list that arrives. */
export interface IndexedPage {
  page: WikiPageWithNodes;
  text: string;
  lower: string;
  title: string;
}

// Run when the list arrives, not on a key: each key then only looks through the texts.
export function indexPages(pages: readonly WikiPageWithNodes[]): IndexedPage[] {
  return pages.map((page) => {
    const text = pageSearchText(page.nodes);
    return { page, text, lower: text.toLowerCase(), title: page.title.toLowerCase() };
  });
}

/** Pages whose title or text holds `query` (already trimmed and lower-cased), in list order. */
export function searchPages(pages: readonly IndexedPage[], query: string): WikiSearchHit[] {
  const hits: WikiSearchHit[] = [];
  if (query === "") return hits;
  for (const { page, text, lower, title } of pages) {
    const snippet = searchSnippet(text, query, lower);
    if (snippet !== null || title.includes(query)) hits.push({ page, snippet });
  }
  return hits;
}

export function resultsHeading(count: number, typed: string): string {
  return `${count} result${count === 1 ? "" : "s"} for "${typed}"`;
}
