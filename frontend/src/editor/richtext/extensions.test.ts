import { describe, expect, it, vi } from "vitest";

const mention = (kind: string, attrs: Record<string, unknown>) => ({
  nodes: [
    {
      type: "urn:qd:node:rtt:paragraph",
      attrs: { textAlign: null },
      children: [{ type: `urn:qd:node:rtt:${kind}`, attrs }],
    },
  ],
});

// A module graph of its own: the editor's registry as a front end holds it whose features added
// only the meeting mention.
async function editorWithMeetingsOnly() {
  vi.resetModules();
  const { registerRichTextNode } = await import("./extensions");
  const { meetingMention } = await import("../../meetings/meetingMention");
  registerRichTextNode(meetingMention);
  return { registerRichTextNode, meetingMention, ...(await import("./RichTextBlock")) };
}

describe("the rich-text nodes the features add", () => {
  it("open a stored mention of a registered node, and refuse one no feature added", async () => {
    const { openDocument } = await editorWithMeetingsOnly();
    expect(() =>
      openDocument(mention("meeting-mention", { id: "m1", title: "Kick-off" })),
    ).not.toThrow();
    // The block then shows its content read-only and never writes it.
    expect(() => openDocument(mention("task-mention", { id: "t1", title: "Ship" }))).toThrow(
      /taskMention/,
    );
  });

  it("refuse a node added twice, and one added once the editors are made", async () => {
    const { registerRichTextNode, meetingMention, openDocument } = await editorWithMeetingsOnly();
    expect(() => registerRichTextNode(meetingMention)).toThrow(/"meetingMention" is added twice/);
    openDocument(mention("meeting-mention", { id: "m1", title: "Kick-off" }));
    const { taskMention } = await import("../../tasks/taskMention");
    expect(() => registerRichTextNode(taskMention)).toThrow(/after the first read/);
  });
});

describe("the direction of written text", () => {
  it("lets every paragraph and heading take its direction from its own text", async () => {
    vi.resetModules();
    const { Editor } = await import("@tiptap/core");
    const { editorExtensions } = await import("./extensions");
    const editor = new Editor({
      extensions: editorExtensions(),
      content: {
        type: "doc",
        content: [
          { type: "heading", attrs: { level: 2 }, content: [{ type: "text", text: "שלום" }] },
          { type: "paragraph", content: [{ type: "text", text: "مرحبا بالعالم" }] },
          { type: "paragraph", content: [{ type: "text", text: "Hello" }] },
        ],
      },
    });
    const blocks = Array.from(editor.view.dom.querySelectorAll("h2, p"));
    expect(blocks.map((block) => [block.tagName, block.getAttribute("dir")])).toEqual([
      ["H2", "auto"],
      ["P", "auto"],
      ["P", "auto"],
    ]);
    // The direction is drawn, never stored.
    expect(JSON.stringify(editor.getJSON())).not.toContain("dir");
    editor.destroy();
  });
});
