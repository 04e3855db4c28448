// Plain text of stored rich-text node lists, for previews, search and counts.

export interface RichNode {
  type?: unknown;
  text?: unknown;
  attrs?: unknown;
  children?: unknown;
}

const TEXT = "urn:qd:node:rtt:text";
const HARD_BREAK = "urn:qd:node:rtt:hard-break";
const HORIZONTAL_RULE = "urn:qd:node:rtt:horizontal-rule";

function attr(node: RichNode, name: string): string {
  const attrs = node.attrs;
  if (attrs === null || typeof attrs !== "object") return "";
  const value = (attrs as Record<string, unknown>)[name];
  return typeof value === "string" ? value : "";
}

const MENTION_TEXT: Record<string, (node: RichNode) => string> = {
  "urn:qd:node:rtt:meeting-mention": (n) => attr(n, "title"),
  "urn:qd:node:rtt:wiki-mention": (n) => attr(n, "title"),
  "urn:qd:node:rtt:task-mention": (n) => attr(n, "title"),
  "urn:qd:node:rtt:topic-mention": (n) => attr(n, "name"),
  "urn:qd:node:rtt:deadline-mention": (n) => attr(n, "name"),
  "urn:qd:node:rtt:actor-mention": (n) => `${attr(n, "name")} ${attr(n, "lastName")}`.trim(),
  "urn:qd:node:rtt:reminder-mention": (n) => attr(n, "message"),
  "urn:qd:node:rtt:link-chip": (n) => attr(n, "url"),
  "urn:qd:node:rtt:link-preview": (n) => attr(n, "title") || attr(n, "url"),
  "urn:qd:node:rtt:attachment-embed": (n) => attr(n, "filename"),
  "urn:qd:node:rtt:attachment-mention": (n) => attr(n, "filename"),
};

function typeOf(node: unknown): string {
  if (node === null || typeof node !== "object") return "";
  const type = (node as RichNode).type;
  return typeof type === "string" ? type : "";
}

export function isInlineNode(node: unknown): boolean {
  const type = typeOf(node);
  return type === TEXT || type === HARD_BREAK || type in MENTION_TEXT;
}

function inlineNodeText(node: RichNode): string {
  const type = typeOf(node);
  if (type === TEXT) return typeof node.text === "string" ? node.text : "";
  if (type === HARD_BREAK) return " ";
  const read = MENTION_TEXT[type];
  return read ? read(node) : "";
}

export function inlineText(nodes: readonly unknown[]): string {
  return nodes.map((n) => (isInlineNode(n) ? inlineNodeText(n as RichNode) : "")).join("");
}

function childrenOf(node: unknown): unknown[] {
  if (node === null || typeof node !== "object") return [];
  const children = (node as RichNode).children;
  return Array.isArray(children) ? children : [];
}

function firstLineOfInline(children: readonly unknown[]): string {
  // Lines break at hard breaks and at line feeds inside texts.
  let line = "";
  const lines: string[] = [];
  for (const child of children) {
    if (!isInlineNode(child)) continue;
    const node = child as RichNode;
    if (typeOf(node) === HARD_BREAK) {
      lines.push(line);
      line = "";
      continue;
    }
    const pieces = inlineNodeText(node).split("\n");
    line += pieces[0];
    for (const piece of pieces.slice(1)) {
      lines.push(line);
      line = piece;
    }
  }
  lines.push(line);
  for (const raw of lines) {
    const cleaned = raw.replace(/\s+/g, " ").trim();
    if (cleaned !== "") return cleaned;
  }
  return "";
}

// Walks iteratively so that a deeply nested tree cannot exhaust the stack.
export function firstTextLine(nodes: unknown): string {
  if (!Array.isArray(nodes)) return "";
  const stack: unknown[] = [...nodes].reverse();
  while (stack.length > 0) {
    const node = stack.pop();
    if (typeOf(node) === HORIZONTAL_RULE) continue;
    const children = childrenOf(node);
    if (children.some(isInlineNode)) {
      const line = firstLineOfInline(children);
      if (line !== "") return line;
      continue;
    }
    for (let i = children.length - 1; i >= 0; i--) stack.push(children[i]);
  }
  return "";
}
