import { Editor, type JSONContent } from "@tiptap/core";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { blockEditorExtensions } from "../editor/richtext/extensions";
import { installCommandShell } from "../frame/shared/testing/commandShell";

let editor: Editor;

// The test window has no clipboard events; a plain one of that name stands in.
const pasteEvent = () => new Event("paste", { cancelable: true }) as ClipboardEvent;

beforeEach(() => {
  // The cards that a paste makes start fetching; they never hear back here.
  installCommandShell().answer("fetch_link_preview", () => new Promise(() => {}));
  editor = new Editor({
    element: document.createElement("div"),
    extensions: [...blockEditorExtensions()],
  });
});

afterEach(() => {
  editor.destroy();
});

type Piece = string | { card: string; type: string } | { chip: string } | { node: string };

function pieces(): Piece[] {
  const paragraph = editor.getJSON().content?.[0];
  return (paragraph?.content ?? []).map((node: JSONContent) => {
    if (node.type === "text") return node.text ?? "";
    if (node.type === "linkPreviewMention") {
      expect(node.attrs?.loaded).toBe(false);
      return { card: node.attrs?.url, type: node.attrs?.previewType };
    }
    if (node.type === "linkChip") return { chip: node.attrs?.url };
    return { node: node.type ?? "" };
  });
}

const SITE = "https://team1.atlassian.net";
const PAGE = `${SITE}/wiki/spaces/ENG/pages/123/Release+Notes?x=1`;

describe("pasted text", () => {
  it.each<[string, string, Piece[]]>([
    [
      "a Jira link with a query keeps the query as text",
      `see ${SITE}/browse/ENG-12?focusedCommentId=5 now`,
      ["see ", { card: `${SITE}/browse/ENG-12`, type: "jira" }, "?focusedCommentId=5 now"],
    ],
    [
      "a Confluence link keeps its title segment up to the blank",
      `${PAGE} and`,
      [{ card: PAGE, type: "confluence" }, " and"],
    ],
    [
      "a plain http link becomes a chip",
      "go http://example.org/a?b",
      ["go ", { chip: "http://example.org/a?b" }],
    ],
    [
      "two links both change",
      "https://a.example x http://b.example",
      [{ chip: "https://a.example" }, " x ", { chip: "http://b.example" }],
    ],
    [
      "a board of the cloud stays text",
      `${SITE}/jira/software/projects/ENG/boards/1`,
      [`${SITE}/jira/software/projects/ENG/boards/1`],
    ],
    [
      "a short link of the cloud stays text",
      "https://atlassian.net/x",
      ["https://atlassian.net/x"],
    ],
    ["a lower-case key is no card", `${SITE}/browse/eng-12`, [`${SITE}/browse/eng-12`]],
    ["javascript: stays text", "javascript:alert(1)", ["javascript:alert(1)"]],
    ["file: stays text", "file:///etc/passwd", ["file:///etc/passwd"]],
    ["data: stays text", "data:text/html,<b>x</b>", ["data:text/html,<b>x</b>"]],
    ["ftp: stays text", "ftp://example.org/f", ["ftp://example.org/f"]],
  ])("%s", (_, text, expected) => {
    editor.view.pasteText(text, pasteEvent());
    expect(pieces()).toEqual(expected);
  });

  it("makes no node from typed text", () => {
    editor.commands.insertContent("https://example.org/");
    expect(pieces()).toEqual(["https://example.org/"]);
  });
});

describe("pasted HTML", () => {
  it.each<[string, string, Piece[]]>([
    [
      "a named hyperlink stays its text",
      '<a href="https://example.org/">the docs</a>',
      ["the docs"],
    ],
    [
      "a javascript: link's text stays text and no link is kept",
      '<a href="javascript:alert(1)">click</a>',
      ["click"],
    ],
    [
      "a chip span of another scheme is text",
      '<span data-link-chip="" data-url="javascript:alert(1)">see</span>',
      ["see"],
    ],
    [
      "a card span without a card link is text",
      '<span data-link-preview-mention="" url="file:///etc/passwd" loaded="true">Secret</span>',
      ["Secret"],
    ],
  ])("%s", (_, html, expected) => {
    editor.view.pasteHTML(`<p>${html}</p>`, pasteEvent());
    expect(pieces()).toEqual(expected);
    expect(editor.view.dom.querySelector("a")).toBeNull();
  });

  it.each([
    ["true", true],
    ["TRUE", false],
    ["1", false],
    ["", false],
  ])("reads a copied card's loaded %j as %s", (loaded, expected) => {
    const url = `${SITE}/browse/ENG-7`;
    editor.view.pasteHTML(
      `<p><span data-link-preview-mention="" url="${url}" previewtype="jira" title="Fix" loaded="${loaded}" error="">Fix</span></p>`,
      pasteEvent(),
    );
    const node = editor.getJSON().content?.[0].content?.[0];
    expect(node).toMatchObject({
      type: "linkPreviewMention",
      attrs: { url, title: "Fix", loaded: expected },
    });
  });

  it("keeps a copied card's state and a chip through the clipboard form", () => {
    const url = `${SITE}/browse/ENG-7`;
    const card = {
      type: "linkPreviewMention",
      attrs: {
        url,
        previewType: "jira",
        title: "Fix",
        subtitle: "Ana",
        status: "Done",
        issueType: "Bug",
        loaded: true,
        error: "",
      },
    };
    const chip = { type: "linkChip", attrs: { url: "https://example.org/a" } };
    editor.commands.setContent({
      type: "doc",
      content: [{ type: "paragraph", content: [card, chip] }],
    });
    const html = editor.getHTML();
    expect(html).toContain("data-link-preview-mention");
    editor.commands.setContent("");
    editor.view.pasteHTML(html, pasteEvent());
    expect(editor.getJSON().content?.[0].content).toEqual([card, chip]);
  });
});
