import { getSchema, type AnyExtension } from "@tiptap/core";
import { madeOnFirstUse } from "../frame/shared/firstUse";
import StarterKit from "@tiptap/starter-kit";
import TextAlign from "@tiptap/extension-text-align";
import Underline from "@tiptap/extension-underline";
import { richTextExtensions, toTipTap, type EditorDocument, type RttNode } from "../editor";
import { Placeholder } from "../editor/richtext/placeholder";
import { parseMessageBody } from "./messages";

// The editors of a topic's description, of its messages and of the message composer.

const starter = StarterKit.configure({
  heading: { levels: [1, 2, 3] },
  link: false,
  underline: false,
  trailingNode: false,
  listKeymap: false,
});

const textAlign = TextAlign.configure({
  types: ["heading", "paragraph"],
  alignments: ["left", "center", "right", "justify"],
});

export function topicEditorExtensions(placeholder?: string): AnyExtension[] {
  return [
    starter,
    ...(placeholder === undefined ? [] : [Placeholder.configure({ text: placeholder })]),
    Underline,
    textAlign,
    ...richTextExtensions(),
  ];
}

// Made on the first description or message opened, not while the window starts.
const topicSchema = madeOnFirstUse(() => getSchema(topicEditorExtensions()));

const EMPTY_DOCUMENT: EditorDocument = { type: "doc", content: [{ type: "paragraph" }] };

/**
 * What an editor opens with. `shown` is false when the stored value cannot be shown (it is not a
 * list, or it holds a node or mark this editor does not know): the editor then opens empty, and
 * the stored value is kept until the user writes something of their own.
 */
export interface OpenedText {
  document: EditorDocument;
  shown: boolean;
}

function checked(document: EditorDocument): boolean {
  try {
    topicSchema().nodeFromJSON(document).check();
    return true;
  } catch {
    return false;
  }
}

export function openDescription(stored: unknown): OpenedText {
  if (!Array.isArray(stored)) return { document: EMPTY_DOCUMENT, shown: stored === undefined };
  let document: EditorDocument;
  try {
    document = toTipTap(stored as RttNode[]);
  } catch {
    return { document: EMPTY_DOCUMENT, shown: false };
  }
  return checked(document) ? { document, shown: true } : { document: EMPTY_DOCUMENT, shown: false };
}

/** The plain texts a document holds, one line per text block, for a message that cannot be shown. */
function plainLines(value: unknown): string[] {
  const lines: string[] = [];
  const walk = (node: unknown): string => {
    if (node === null || typeof node !== "object") return "";
    const { text, content } = node as { text?: unknown; content?: unknown };
    if (typeof text === "string") return text;
    if (!Array.isArray(content)) return "";
    const inline = content.map(walk).join("");
    const hasBlocks = content.some(
      (child) => child !== null && typeof child === "object" && Array.isArray(child.content),
    );
    if (hasBlocks) return "";
    if (inline.trim() !== "") lines.push(inline);
    return "";
  };
  const visit = (node: unknown) => {
    if (node === null || typeof node !== "object") return;
    const content = (node as { content?: unknown }).content;
    if (!Array.isArray(content)) return;
    if (
      content.some(
        (child) => child !== null && typeof child === "object" && Array.isArray(child.content),
      )
    )
      content.forEach(visit);
    else walk(node);
  };
  visit(value);
  return lines;
}

export interface OpenedMessage {
  document: EditorDocument;
  /** False for a document this editor cannot show: its texts come as plain paragraphs. */
  shown: boolean;
}

const paragraphs = (lines: readonly string[]): EditorDocument => ({
  type: "doc",
  content:
    lines.length === 0
      ? [{ type: "paragraph" }]
      : lines.map((line) => ({ type: "paragraph", content: [{ type: "text", text: line }] })),
});

export function openMessage(body: string): OpenedMessage {
  const parsed = parseMessageBody(body);
  if (parsed.kind === "text") {
    return { document: paragraphs(parsed.text === "" ? [] : [parsed.text]), shown: true };
  }
  const document = parsed.doc as unknown as EditorDocument;
  if (checked(document)) return { document, shown: true };
  return { document: paragraphs(plainLines(parsed.doc)), shown: false };
}
