// The stored rich text of a block and the editor's document, one into the other. Attributes pass
// exactly as the editor holds them, defaults included.

export interface RttNode {
  type: string;
  text?: string;
  marks?: RttMark[];
  attrs?: Record<string, unknown>;
  children?: RttNode[];
}

export interface RttMark {
  type: string;
  attrs?: Record<string, unknown>;
}

export interface EditorNode {
  type: string;
  text?: string;
  marks?: RttMark[];
  attrs?: Record<string, unknown>;
  content?: EditorNode[];
}

export interface EditorDocument {
  type: "doc";
  content: EditorNode[];
}

const RTT_TEXT = "urn:qd:node:rtt:text";

export const RTT_TO_TIPTAP: Readonly<Record<string, string>> = {
  "urn:qd:node:rtt:paragraph": "paragraph",
  "urn:qd:node:rtt:heading": "heading",
  [RTT_TEXT]: "text",
  "urn:qd:node:rtt:bullet-list": "bulletList",
  "urn:qd:node:rtt:ordered-list": "orderedList",
  "urn:qd:node:rtt:list-item": "listItem",
  "urn:qd:node:rtt:blockquote": "blockquote",
  "urn:qd:node:rtt:code-block": "codeBlock",
  "urn:qd:node:rtt:hard-break": "hardBreak",
  "urn:qd:node:rtt:horizontal-rule": "horizontalRule",
  "urn:qd:node:rtt:meeting-mention": "meetingMention",
  "urn:qd:node:rtt:actor-mention": "actorMention",
  "urn:qd:node:rtt:deadline-mention": "deadlineMention",
  "urn:qd:node:rtt:reminder-mention": "reminderMention",
  "urn:qd:node:rtt:link-preview": "linkPreviewMention",
  "urn:qd:node:rtt:link-chip": "linkChip",
  "urn:qd:node:rtt:wiki-mention": "wikiMention",
  "urn:qd:node:rtt:task-mention": "taskMention",
  "urn:qd:node:rtt:topic-mention": "topicMention",
  "urn:qd:node:rtt:markdown-file": "markdownFile",
  "urn:qd:node:rtt:todo-list": "todoList",
  "urn:qd:node:rtt:todo-item": "todoItem",
  "urn:qd:node:rtt:attachment-mention": "attachmentEmbed",
  "urn:qd:node:rtt:attachment-embed": "attachmentEmbed",
};

// The reverse: where one editor node is read from two stored types, the later one is written.
export const TIPTAP_TO_RTT: Readonly<Record<string, string>> = Object.fromEntries(
  Object.entries(RTT_TO_TIPTAP).map(([rtt, editor]) => [editor, rtt]),
);

const own = (table: Readonly<Record<string, string>>, key: unknown): string | undefined =>
  typeof key === "string" && Object.hasOwn(table, key) ? table[key] : undefined;

function copyMarks(marks: readonly RttMark[]): RttMark[] {
  return marks.map((mark) =>
    mark.attrs ? { type: mark.type, attrs: mark.attrs } : { type: mark.type },
  );
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === "object" && !Array.isArray(value);

function toEditorNode(node: RttNode): EditorNode {
  const name = own(RTT_TO_TIPTAP, node?.type);
  if (name === undefined) {
    throw new Error(`toTipTap: unknown RTT node type "${String(node?.type)}"`);
  }
  if (name === "text") {
    const out: EditorNode = { type: "text", text: node.text ?? "" };
    if (Array.isArray(node.marks) && node.marks.length > 0) out.marks = copyMarks(node.marks);
    return out;
  }
  const out: EditorNode = { type: name };
  if (isObject(node.attrs)) out.attrs = node.attrs;
  if (Array.isArray(node.children) && node.children.length > 0) {
    out.content = node.children.map(toEditorNode);
  }
  return out;
}

/** The editor's document for stored rich text; an empty list opens as one empty paragraph. */
export function toTipTap(nodes: readonly RttNode[]): EditorDocument {
  if (nodes.length === 0) return { type: "doc", content: [{ type: "paragraph" }] };
  return { type: "doc", content: nodes.map(toEditorNode) };
}

function toRttNode(node: EditorNode): RttNode {
  const type = own(TIPTAP_TO_RTT, node?.type);
  if (type === undefined) {
    const message = `fromTipTap: unknown TipTap node type "${String(node?.type)}" \u2014 add it to RTT_TO_TIPTAP in TipTapTransformer`;
    console.error(message);
    throw new Error(message);
  }
  if (type === RTT_TEXT) {
    const out: RttNode = { type, text: node.text ?? "" };
    if (Array.isArray(node.marks) && node.marks.length > 0) out.marks = copyMarks(node.marks);
    return out;
  }
  const out: RttNode = { type };
  if (isObject(node.attrs)) out.attrs = node.attrs;
  if (Array.isArray(node.content) && node.content.length > 0) {
    out.children = node.content.map(toRttNode);
  }
  return out;
}

/** The stored rich text of the document's top-level content. */
export function fromTipTap(document: { content?: readonly EditorNode[] }): RttNode[] {
  return (document.content ?? []).map(toRttNode);
}
