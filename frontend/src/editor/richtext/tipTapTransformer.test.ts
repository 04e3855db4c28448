import { Editor } from "@tiptap/core";
import { afterEach, describe, expect, it, vi } from "vitest";
import { blockEditorExtensions, editorSchema } from "./extensions";
import {
  fromTipTap,
  RTT_TO_TIPTAP,
  TIPTAP_TO_RTT,
  toTipTap,
  type RttNode,
} from "./tipTapTransformer";

const rtt = (name: string) => `urn:qd:node:rtt:${name}`;
const text = (value: string, marks?: RttNode["marks"]): RttNode =>
  marks ? { type: rtt("text"), text: value, marks } : { type: rtt("text"), text: value };
const paragraph = (children: RttNode[] = [], textAlign: string | null = null): RttNode => ({
  type: rtt("paragraph"),
  attrs: { textAlign },
  ...(children.length > 0 ? { children } : {}),
});
const inParagraph = (node: RttNode) => [paragraph([text("see "), node])];

let editors: Editor[] = [];
afterEach(() => {
  for (const editor of editors) editor.destroy();
  editors = [];
});

/** Stored rich text as a save sends it after a trip through a real editor. */
function throughEditor(nodes: RttNode[]): unknown {
  const editor = new Editor({ extensions: [...blockEditorExtensions()], content: toTipTap(nodes) });
  editors.push(editor);
  return JSON.parse(JSON.stringify(fromTipTap(editor.getJSON())));
}

// Each row: the stored nodes, and what a save writes back (the same when left out).
const ROUND_TRIPS: [name: string, stored: RttNode[], saved?: RttNode[]][] = [
  ["paragraph, aligned", [paragraph([text("Hello")], "center")]],
  [
    "paragraph without attributes takes its default",
    [{ type: rtt("paragraph"), children: [text("Hi")] }],
    [paragraph([text("Hi")])],
  ],
  [
    "heading of every attribute",
    [{ type: rtt("heading"), attrs: { level: 3, textAlign: "right" }, children: [text("T")] }],
  ],
  [
    "heading without attributes",
    [{ type: rtt("heading"), children: [text("T")] }],
    [{ type: rtt("heading"), attrs: { level: 1, textAlign: null }, children: [text("T")] }],
  ],
  [
    "text with every mark",
    [
      paragraph([
        text("b", [{ type: "bold" }]),
        text("i", [{ type: "italic" }]),
        text("u", [{ type: "underline" }]),
        text("s", [{ type: "strike" }]),
        text("c", [{ type: "code" }]),
        text("bi", [{ type: "bold" }, { type: "italic" }]),
      ]),
    ],
  ],
  [
    "bullet list with items",
    [
      {
        type: rtt("bullet-list"),
        children: [
          { type: rtt("list-item"), children: [paragraph([text("a")])] },
          { type: rtt("list-item"), children: [paragraph([text("b")])] },
        ],
      },
    ],
  ],
  [
    "ordered list with its start and type",
    [
      {
        type: rtt("ordered-list"),
        attrs: { start: 3, type: "a" },
        children: [{ type: rtt("list-item"), children: [paragraph([text("c")])] }],
      },
    ],
  ],
  [
    "ordered list without attributes",
    [
      {
        type: rtt("ordered-list"),
        children: [{ type: rtt("list-item"), children: [paragraph([text("c")])] }],
      },
    ],
    [
      {
        type: rtt("ordered-list"),
        attrs: { start: 1, type: null },
        children: [{ type: rtt("list-item"), children: [paragraph([text("c")])] }],
      },
    ],
  ],
  ["blockquote", [{ type: rtt("blockquote"), children: [paragraph([text("q")])] }]],
  [
    "code block",
    [{ type: rtt("code-block"), attrs: { language: "ts" }, children: [text("x = 1")] }],
  ],
  [
    "code block without a language",
    [{ type: rtt("code-block"), children: [text("x")] }],
    [{ type: rtt("code-block"), attrs: { language: null }, children: [text("x")] }],
  ],
  ["hard break", [paragraph([text("a"), { type: rtt("hard-break") }, text("b")])]],
  ["horizontal rule", [paragraph([text("a")]), { type: rtt("horizontal-rule") }]],
  [
    "meeting mention",
    inParagraph({ type: rtt("meeting-mention"), attrs: { id: "m1", title: "Kick-off" } }),
  ],
  [
    "meeting mention without attributes",
    inParagraph({ type: rtt("meeting-mention") }),
    inParagraph({ type: rtt("meeting-mention"), attrs: { id: null, title: "Meeting" } }),
  ],
  [
    "actor mention",
    inParagraph({
      type: rtt("actor-mention"),
      attrs: { id: "a1", name: "Ada", lastName: "Byron" },
    }),
  ],
  [
    "actor mention without attributes",
    inParagraph({ type: rtt("actor-mention") }),
    inParagraph({
      type: rtt("actor-mention"),
      attrs: { id: null, name: "New Actor", lastName: "" },
    }),
  ],
  [
    "deadline mention",
    inParagraph({
      type: rtt("deadline-mention"),
      attrs: { id: "d1", name: "Launch", date: "2025-03-10" },
    }),
  ],
  [
    "deadline mention without attributes",
    inParagraph({ type: rtt("deadline-mention") }),
    inParagraph({ type: rtt("deadline-mention"), attrs: { id: null, name: "Deadline", date: "" } }),
  ],
  [
    "reminder mention",
    inParagraph({
      type: rtt("reminder-mention"),
      attrs: { id: "r1", message: "Call", triggerAt: "2025-03-11T08:00:00Z", dismissed: true },
    }),
  ],
  [
    "reminder mention without attributes",
    inParagraph({ type: rtt("reminder-mention") }),
    inParagraph({
      type: rtt("reminder-mention"),
      attrs: { id: null, message: "Reminder", triggerAt: "", dismissed: false },
    }),
  ],
  [
    "link preview",
    inParagraph({
      type: rtt("link-preview"),
      attrs: {
        url: "https://x.atlassian.net/browse/QD-1",
        previewType: "jira",
        title: "QD-1",
        subtitle: "Fix it",
        status: "Done",
        issueType: "Bug",
        loaded: true,
        error: "",
      },
    }),
  ],
  [
    "link preview without attributes",
    inParagraph({ type: rtt("link-preview") }),
    inParagraph({
      type: rtt("link-preview"),
      attrs: {
        url: "",
        previewType: "",
        title: "",
        subtitle: "",
        status: "",
        issueType: "",
        loaded: false,
        error: "",
      },
    }),
  ],
  ["link chip", inParagraph({ type: rtt("link-chip"), attrs: { url: "https://example.org/" } })],
  [
    "link chip without attributes",
    inParagraph({ type: rtt("link-chip") }),
    inParagraph({ type: rtt("link-chip"), attrs: { url: "" } }),
  ],
  ["wiki mention", inParagraph({ type: rtt("wiki-mention"), attrs: { id: "w1", title: "Home" } })],
  [
    "wiki mention without attributes",
    inParagraph({ type: rtt("wiki-mention") }),
    inParagraph({ type: rtt("wiki-mention"), attrs: { id: null, title: "Page" } }),
  ],
  ["task mention", inParagraph({ type: rtt("task-mention"), attrs: { id: "t1", title: "Ship" } })],
  [
    "task mention without attributes",
    inParagraph({ type: rtt("task-mention") }),
    inParagraph({ type: rtt("task-mention"), attrs: { id: null, title: "Task" } }),
  ],
  ["topic mention", inParagraph({ type: rtt("topic-mention"), attrs: { id: "p1", name: "Q2" } })],
  [
    "topic mention without attributes",
    inParagraph({ type: rtt("topic-mention") }),
    inParagraph({ type: rtt("topic-mention"), attrs: { id: null, name: "Topic" } }),
  ],
  [
    "markdown file",
    [{ type: rtt("markdown-file"), attrs: { path: "/home/a/notes.md", height: "short" } }],
  ],
  [
    "markdown file without attributes",
    [{ type: rtt("markdown-file") }],
    [{ type: rtt("markdown-file"), attrs: { path: "", height: "full" } }],
  ],
  [
    "checklist",
    [
      {
        type: rtt("todo-list"),
        children: [
          { type: rtt("todo-item"), attrs: { checked: true }, children: [paragraph([text("a")])] },
          { type: rtt("todo-item"), children: [paragraph([text("b")])] },
        ],
      },
    ],
    [
      {
        type: rtt("todo-list"),
        children: [
          { type: rtt("todo-item"), attrs: { checked: true }, children: [paragraph([text("a")])] },
          { type: rtt("todo-item"), attrs: { checked: false }, children: [paragraph([text("b")])] },
        ],
      },
    ],
  ],
  [
    "attachment embed",
    inParagraph({
      type: rtt("attachment-embed"),
      attrs: { attachmentId: "f1", projectId: "p1", filename: "a.png", mimeType: "image/png" },
    }),
  ],
  [
    "attachment embed without attributes",
    inParagraph({ type: rtt("attachment-embed") }),
    inParagraph({
      type: rtt("attachment-embed"),
      attrs: { attachmentId: "", projectId: "", filename: "", mimeType: "" },
    }),
  ],
  [
    "attachment mention is written back as an embed",
    inParagraph({
      type: rtt("attachment-mention"),
      attrs: {
        attachmentId: "f2",
        projectId: "p1",
        filename: "b.pdf",
        mimeType: "application/pdf",
      },
    }),
    inParagraph({
      type: rtt("attachment-embed"),
      attrs: {
        attachmentId: "f2",
        projectId: "p1",
        filename: "b.pdf",
        mimeType: "application/pdf",
      },
    }),
  ],
];

describe("stored rich text through the editor and back", () => {
  it.each(ROUND_TRIPS)("%s", (_name, stored, saved) => {
    expect(throughEditor(stored)).toStrictEqual(saved ?? stored);
  });

  it("covers every stored type of the table", () => {
    const seen = new Set<string>();
    const visit = (nodes: RttNode[]) =>
      nodes.forEach((node) => {
        seen.add(node.type);
        visit(node.children ?? []);
      });
    for (const [, stored] of ROUND_TRIPS) visit(stored);
    expect([...seen].sort()).toEqual(Object.keys(RTT_TO_TIPTAP).sort());
  });

  it("opens an empty list as one empty paragraph, saved with its default alignment", () => {
    expect(toTipTap([])).toEqual({ type: "doc", content: [{ type: "paragraph" }] });
    expect(throughEditor([])).toStrictEqual([paragraph()]);
  });

  it("maps every node of the editor's schema both ways", () => {
    const editorNodes = Object.keys(editorSchema().nodes).filter((name) => name !== "doc");
    expect(editorNodes.filter((name) => !(name in TIPTAP_TO_RTT))).toEqual([]);
    expect(Object.values(RTT_TO_TIPTAP).filter((name) => !(name in editorSchema().nodes))).toEqual(
      [],
    );
  });
});

describe("conversion errors", () => {
  it("refuses a stored type it does not know", () => {
    expect(() => toTipTap([{ type: rtt("table") }])).toThrow(
      new Error('toTipTap: unknown RTT node type "urn:qd:node:rtt:table"'),
    );
    expect(() => toTipTap([paragraph([{ type: rtt("sparkle"), attrs: {} }])])).toThrow(
      new Error('toTipTap: unknown RTT node type "urn:qd:node:rtt:sparkle"'),
    );
  });

  it("refuses an editor node it does not know, and says so on the console", () => {
    const console = vi.spyOn(globalThis.console, "error").mockImplementation(() => {});
    const message =
      'fromTipTap: unknown TipTap node type "table" \u2014 add it to RTT_TO_TIPTAP in TipTapTransformer';
    expect(() => fromTipTap({ content: [{ type: "paragraph" }, { type: "table" }] })).toThrow(
      new Error(message),
    );
    expect(console).toHaveBeenCalledWith(message);
  });
});
