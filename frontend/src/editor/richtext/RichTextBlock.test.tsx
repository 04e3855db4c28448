import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Editor } from "@tiptap/core";
import { saveTracker } from "../../frame/data";
import { READ_ONLY_NOTICE } from "../BlockBoundary";
import { installFakeNodeCore, wireBlock, type FakeNodeCore } from "../testing/fakeNodeCore";
import { editorOf, renderTree } from "../testing/renderTree";
import { drawBlocksStatically, scrollAway, scrollNear } from "../testing/staticBlocks";

const PAGE = "page-1";
const wiki = { contextId: PAGE, contextType: "wiki", projectId: "p1" };
const paragraph = (text?: string) => ({
  type: "urn:qd:node:rtt:paragraph",
  attrs: { textAlign: null },
  ...(text ? { children: [{ type: "urn:qd:node:rtt:text", text }] } : {}),
});

let core: FakeNodeCore;

async function editorReady(groupId: string) {
  await waitFor(() => expect(editorOf(groupId)).toBeDefined());
  return editorOf(groupId)!;
}

function blur(groupId: string) {
  fireEvent.blur(editorOf(groupId)!.view.dom);
}

function type(groupId: string, text: string) {
  act(() => void editorOf(groupId)!.commands.insertContent(text));
}

const updates = () => core.sent("update_node_content");

describe("saving a block's rich text", () => {
  beforeEach(() => {
    core = installFakeNodeCore([
      ...wireBlock("wiki", PAGE, "a", 0),
      ...wireBlock("wiki", PAGE, "b", 1),
    ]);
  });

  it("writes nothing when a block is left unchanged, and an emptied one as one paragraph", async () => {
    renderTree(wiki);
    const editor = await editorReady("a-g");
    act(() => void editor.commands.focus());
    blur("a-g");
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(updates()).toEqual([]);
    type("a-g", "x");
    act(() => void editor.commands.deleteRange({ from: 1, to: 2 }));
    blur("a-g");
    await waitFor(() => expect(updates()).toHaveLength(1));
    expect(JSON.stringify(updates()[0].content)).toBe(
      '{"nodes":[{"type":"urn:qd:node:rtt:paragraph","attrs":{"textAlign":null}}]}',
    );
    expect(updates()[0]).toMatchObject({ contextId: PAGE, contextType: "wiki", id: "a-g" });
  });

  it("writes a bold word as a text node with the bold mark", async () => {
    renderTree(wiki);
    const editor = await editorReady("a-g");
    act(() => {
      editor.commands.insertContent("Ship ");
      editor.commands.insertContent({ type: "text", text: "now", marks: [{ type: "bold" }] });
    });
    blur("a-g");
    await waitFor(() => expect(updates()).toHaveLength(1));
    expect(updates()[0].content).toEqual({
      nodes: [
        {
          type: "urn:qd:node:rtt:paragraph",
          attrs: { textAlign: null },
          children: [
            { type: "urn:qd:node:rtt:text", text: "Ship " },
            { type: "urn:qd:node:rtt:text", text: "now", marks: [{ type: "bold" }] },
          ],
        },
      ],
    });
  });

  it("sends two blocks left one after the other both, the second only after the first", async () => {
    renderTree(wiki);
    await editorReady("a-g");
    await editorReady("b-g");
    const release = core.hold("update_node_content");
    type("a-g", "first");
    blur("a-g");
    type("b-g", "second");
    blur("b-g");
    await waitFor(() => expect(updates()).toHaveLength(1));
    expect(updates()[0].id).toBe("a-g");
    // The second waits for the core's answer to the first.
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(updates()).toHaveLength(1);
    release();
    await waitFor(() => expect(updates()).toHaveLength(2));
    expect(updates()[1].id).toBe("b-g");
    await waitFor(() =>
      expect(core.nodes.find((n) => n.id === "b-g")?.content).toEqual({
        nodes: [paragraph("second")],
      }),
    );
    expect(core.nodes.find((n) => n.id === "a-g")?.content).toEqual({
      nodes: [paragraph("first")],
    });
  });

  it("saves unsaved text when the block goes away, and not when nothing changed", async () => {
    const view = renderTree(wiki);
    await editorReady("a-g");
    type("a-g", "typed");
    view.unmount();
    await waitFor(() => expect(updates()).toHaveLength(1));
    expect(updates()[0]).toMatchObject({ id: "a-g", content: { nodes: [paragraph("typed")] } });
  });
});

describe("saving while the caret stays in the block", () => {
  beforeEach(() => {
    core = installFakeNodeCore([
      ...wireBlock("wiki", PAGE, "a", 0),
      ...wireBlock("wiki", PAGE, "b", 1),
    ]);
  });
  afterEach(() => void vi.useRealTimers());

  // The editor is made on real time; the pauses in typing are then the test's own.
  async function typingEditor(groupId: string) {
    const editor = await editorReady(groupId);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    return editor;
  }
  const pass = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
  const storedText = (groupId: string) => JSON.stringify(core.nodes.find((n) => n.id === groupId));
  const unsaved = () => Object.keys(saveTracker.getState().unsaved).length > 0;

  it("writes the text once typing rests a second, and leaving it then writes nothing more", async () => {
    renderTree(wiki);
    await typingEditor("a-g");
    type("a-g", "Hel");
    await pass(600);
    type("a-g", "lo");
    await pass(600);
    expect(updates()).toEqual([]);
    expect(unsaved()).toBe(true);
    await pass(500);
    expect(updates()).toHaveLength(1);
    expect(updates()[0]).toMatchObject({ id: "a-g", content: { nodes: [paragraph("Hello")] } });
    expect(unsaved()).toBe(false);
    // The cache already holds what was written: the page's tree is not read again for it, while
    // typing or once the block is left.
    const reads = core.sent("get_node_tree").length;
    await pass(100);
    expect(core.sent("get_node_tree")).toHaveLength(reads);
    blur("a-g");
    await pass(3000);
    expect(updates()).toHaveLength(1);
    expect(core.sent("get_node_tree")).toHaveLength(reads);
    expect(storedText("a-g")).toContain("Hello");
  });

  it("writes every few seconds while typing never rests, the newest text last", async () => {
    renderTree(wiki);
    await typingEditor("a-g");
    for (let key = 0; key < 30; key += 1) {
      type("a-g", "k");
      await pass(300);
    }
    // 9 seconds of typing: written at about 4 and 8 seconds, never once per key.
    expect(updates()).toHaveLength(2);
    await pass(1000);
    expect(updates()).toHaveLength(3);
    expect(updates()[2].content).toEqual({ nodes: [paragraph("k".repeat(30))] });
    expect(storedText("a-g")).toContain("k".repeat(30));
  });

  it("keeps a pause's save and a blur's in order, and a refused older one makes nothing unsaved", async () => {
    renderTree(wiki);
    await typingEditor("a-g");
    const release = core.hold("update_node_content");
    core.refuse("update_node_content", "disk busy");
    type("a-g", "one");
    await pass(1100);
    expect(updates()).toHaveLength(1);
    type("a-g", " two");
    blur("a-g");
    await pass(50);
    // The second waits for the core's answer to the first.
    expect(updates()).toHaveLength(1);
    // The first is refused as it is answered; the core takes the second.
    release();
    core.accept("update_node_content");
    await pass(50);
    expect(updates()).toHaveLength(2);
    expect(updates()[1].content).toEqual({ nodes: [paragraph("one two")] });
    expect(storedText("a-g")).toContain("one two");
    await pass(50);
    // The newer save carried the refused text: leaving again has nothing left to write.
    expect(unsaved()).toBe(false);
    blur("a-g");
    await pass(2000);
    expect(updates()).toHaveLength(2);
  });

  it("saves pending text once when the block goes before the pause ends", async () => {
    const view = renderTree(wiki);
    await typingEditor("a-g");
    type("a-g", "closing");
    view.unmount();
    await pass(5000);
    expect(updates()).toHaveLength(1);
    expect(updates()[0]).toMatchObject({ id: "a-g", content: { nodes: [paragraph("closing")] } });
  });
});

describe("a save the core refuses", () => {
  it("keeps the text unsaved, so that leaving the block tries again", async () => {
    core = installFakeNodeCore(wireBlock("wiki", PAGE, "f", 0));
    const view = renderTree(wiki);
    await editorReady("f-g");
    type("f-g", "precious");
    core.refuse("update_node_content", "disk full");
    blur("f-g");
    await waitFor(() => expect(updates()).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 20));
    core.accept("update_node_content");
    view.unmount();
    await waitFor(() => expect(updates()).toHaveLength(2));
    expect(core.nodes.find((n) => n.id === "f-g")?.content).toEqual({
      nodes: [paragraph("precious")],
    });
  });
});

describe("deleting a block whose editor holds unsaved text", () => {
  // Deleted ids stay deleted for the life of the page, so each case has blocks of its own.
  beforeEach(({ task }) => {
    const a = `${task.id}-a`;
    core = installFakeNodeCore([
      ...wireBlock("wiki", PAGE, a, 0),
      ...wireBlock("wiki", PAGE, "b", 1),
    ]);
    ids = { block: a, group: `${a}-g` };
  });
  let ids = { block: "", group: "" };

  const deleteButtonOf = (groupId: string) =>
    document.querySelector(`[data-node-id="${groupId}"] button[title="Delete block"]`)!;

  it("sends nothing after the delete, neither on blur while it waits nor when it unmounts", async () => {
    renderTree(wiki);
    await editorReady(ids.group);
    type(ids.group, "never saved");
    const release = core.hold("delete_node");
    fireEvent.mouseDown(deleteButtonOf(ids.group));
    fireEvent.click(deleteButtonOf(ids.group));
    await waitFor(() =>
      expect(core.sent("delete_node")).toEqual([
        { contextId: PAGE, contextType: "wiki", id: ids.block },
      ]),
    );
    // The user clicks elsewhere while the core has not answered yet.
    blur(ids.group);
    type(ids.group, " more");
    blur(ids.group);
    release();
    await waitFor(() => expect(document.querySelector(`[data-node-id="${ids.block}"]`)).toBeNull());
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(updates()).toEqual([]);
    expect(core.nodes.map((n) => n.id)).toEqual(["b", "b-g"]);
  });

  it("saves again once a refused delete has put the block back", async () => {
    renderTree(wiki);
    await editorReady(ids.group);
    type(ids.group, "kept");
    core.refuse("delete_node", "disk full");
    fireEvent.click(deleteButtonOf(ids.group));
    await waitFor(() => expect(core.sent("delete_node")).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 20));
    blur(ids.group);
    await waitFor(() => expect(updates()).toHaveLength(1));
    expect(updates()[0]).toMatchObject({ id: ids.group, content: { nodes: [paragraph("kept")] } });
  });
});

describe("stored content the editor cannot open", () => {
  const unknownNode = {
    nodes: [paragraph("before"), { type: "urn:qd:node:rtt:sparkle", attrs: { glow: 3 } }],
  };
  const unknownMark = {
    nodes: [
      {
        type: "urn:qd:node:rtt:paragraph",
        attrs: { textAlign: null },
        children: [{ type: "urn:qd:node:rtt:text", text: "lit", marks: [{ type: "highlight" }] }],
      },
    ],
  };

  it.each([
    ["a node type", unknownNode, "before"],
    ["a mark", unknownMark, "lit"],
  ])(
    "with %s it does not know: that block alone is read-only and is never written",
    async (_kind, content, shown) => {
      vi.spyOn(console, "error").mockImplementation(() => {});
      core = installFakeNodeCore([
        ...wireBlock("wiki", PAGE, "a", 0, content),
        ...wireBlock("wiki", PAGE, "b", 1),
      ]);
      const view = renderTree(wiki);
      await editorReady("b-g");
      expect(screen.getByRole("note").textContent).toBe(READ_ONLY_NOTICE);
      expect(screen.getByText(shown)).toBeTruthy();
      expect(editorOf("a-g")).toBeUndefined();
      // The other block edits and saves as usual.
      type("b-g", "fine");
      blur("b-g");
      await waitFor(() => expect(updates()).toHaveLength(1));
      fireEvent.blur(document.querySelector('[data-node-id="a-g"]')!);
      view.unmount();
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(updates().map((u) => u.id)).toEqual(["b-g"]);
      expect(core.nodes.find((n) => n.id === "a-g")?.content).toEqual(content);
    },
  );
});

describe("a stored nodes value that is not a list", () => {
  it.each([
    ["a text", "oops"],
    ["an object", { 0: paragraph("x") }],
    ["null", null],
  ])(
    "of %s opens as one empty paragraph and is kept until the user edits",
    async (_kind, nodes) => {
      core = installFakeNodeCore(wireBlock("wiki", PAGE, "a", 0, { nodes }));
      const view = renderTree(wiki);
      const editor = await editorReady("a-g");
      expect(editor.getJSON()).toEqual({
        type: "doc",
        content: [{ type: "paragraph", attrs: { textAlign: null } }],
      });
      blur("a-g");
      blur("a-g");
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(updates()).toEqual([]);
      type("a-g", "now");
      blur("a-g");
      await waitFor(() => expect(updates()).toHaveLength(1));
      expect(updates()[0].content).toEqual({ nodes: [paragraph("now")] });
      view.unmount();
    },
  );

  it("is left alone when the block unmounts untouched", async () => {
    core = installFakeNodeCore(wireBlock("wiki", PAGE, "a", 0, { nodes: "oops" }));
    const view = renderTree(wiki);
    await editorReady("a-g");
    view.unmount();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(updates()).toEqual([]);
  });
});

describe("a long page's blocks away from view", () => {
  beforeEach(() => {
    const undo = drawBlocksStatically();
    core = installFakeNodeCore([
      ...wireBlock("wiki", PAGE, "a", 0, { nodes: [paragraph("First")] }),
      ...wireBlock("wiki", PAGE, "z", 1, { nodes: [paragraph("Last block")] }),
    ]);
    return undo;
  });

  afterEach(() => void vi.useRealTimers());

  const staticText = (groupId: string) =>
    document.querySelector(`[data-node-id="${groupId}"] .rich-static`)?.textContent ?? null;

  it("are drawn without an editor, and scrolled to, take one that saves what is typed", async () => {
    renderTree(wiki);
    await waitFor(() => expect(staticText("z-g")).toBe("Last block"));
    expect(editorOf("z-g")).toBeUndefined();
    scrollNear("z-g");
    await waitFor(() => expect(editorOf("z-g")).toBeDefined(), { timeout: 5000 });
    expect(staticText("z-g")).toBeNull();
    const editor = editorOf("z-g")!;
    expect(editor.getText()).toBe("Last block");
    act(() => void editor.commands.insertContent(" typed"));
    blur("z-g");
    await waitFor(() => expect(updates()).toHaveLength(1));
    expect(updates()[0]).toMatchObject({ id: "z-g" });
    expect(updates()[0].content).toEqual({ nodes: [paragraph(" typedLast block")] });
  });

  it.each([
    ["a click", (holder: Element) => fireEvent.mouseDown(holder, { clientX: 5, clientY: 5 })],
    ["the keyboard", (holder: Element) => fireEvent.focus(holder)],
  ])("take their editor, with the focus, when come into by %s", async (_how, enter) => {
    renderTree(wiki);
    await waitFor(() => expect(staticText("z-g")).toBe("Last block"));
    enter(document.querySelector('[data-node-id="z-g"] .rich-text')!);
    const editor = await editorReady("z-g");
    await waitFor(() => expect(editor.isFocused).toBe(true));
  });

  it.each([
    ["only read", (_editor: Editor) => {}, true],
    [
      "typed in, saved and left",
      (editor: Editor) => {
        act(() => void editor.commands.insertContent("Now "));
        blur("z-g");
      },
      false,
    ],
    [
      "holding the caret",
      async (editor: Editor) => {
        act(() => void editor.commands.focus());
        await waitFor(() => expect(editor.isFocused).toBe(true));
      },
      false,
    ],
  ])(
    "scrolled far away again, give their editor back to the drawing only when %s",
    async (_what, use, drawn) => {
      renderTree(wiki);
      await waitFor(() => expect(staticText("z-g")).toBe("Last block"));
      scrollNear("z-g");
      const editor = await editorReady("z-g");
      await use(editor);
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
      scrollAway("z-g");
      // Long past the wait before an editor goes back to its drawing.
      await act(() => vi.advanceTimersByTimeAsync(5000));
      vi.useRealTimers();
      if (drawn) {
        expect(staticText("z-g")).toBe("Last block");
        expect(editorOf("z-g")).toBeUndefined();
        // Back near, a new editor holds the same text, with nothing to undo and nothing written.
        scrollNear("z-g");
        const again = await editorReady("z-g");
        expect(again.getText()).toBe("Last block");
        expect(again.can().undo()).toBe(false);
        expect(updates()).toEqual([]);
        return;
      }
      expect(editorOf("z-g")).toBe(editor);
      expect(staticText("z-g")).toBeNull();
      if (editor.getText() !== "Last block") {
        act(() => void editor.commands.undo());
        expect(editor.getText()).toBe("Last block");
      }
    },
  );
});
