import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { installFakeNodeCore, wireBlock } from "../testing/fakeNodeCore";
import { editorOf, renderTree } from "../testing/renderTree";

// The toolbar shows once it has been placed; a loaded machine may take a while.
const slow = { timeout: 5000 };
const rtt = (name: string) => `urn:qd:node:rtt:${name}`;
const content = {
  nodes: [
    {
      type: rtt("paragraph"),
      attrs: { textAlign: null },
      children: [
        { type: rtt("text"), text: "plain words " },
        { type: rtt("task-mention"), attrs: { id: "t1", title: "Ship" } },
      ],
    },
    {
      type: rtt("code-block"),
      attrs: { language: null },
      children: [{ type: rtt("text"), text: "x=1" }],
    },
  ],
};

async function focusedEditor() {
  renderTree({ contextId: "w", contextType: "wiki", projectId: "p" });
  await waitFor(() => expect(editorOf("a-g")).toBeDefined());
  const editor = editorOf("a-g")!;
  act(() => void editor.commands.focus());
  await waitFor(() => expect(editor.isFocused).toBe(true), slow);
  return editor;
}

// jsdom lays nothing out: ranges answer empty boxes, which is all the placement needs here.
beforeAll(() => {
  const empty = () => new DOMRect();
  const list = () => [] as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect ??= empty;
  Range.prototype.getClientRects ??= list;
});

const toolbar = () => screen.queryByRole("toolbar", { name: "Formatting" });

describe("the bubble toolbar", () => {
  beforeEach(() => {
    installFakeNodeCore(wireBlock("wiki", "w", "a", 0, content));
  });

  it("floats over selected text only, never over a caret, a mention alone or code", async () => {
    const editor = await focusedEditor();
    const shownOver = async (select: () => void, shown: boolean) => {
      // From a shown toolbar each time, so that a hidden one has really gone.
      act(() => void editor.commands.setTextSelection({ from: 1, to: 6 }));
      await waitFor(() => expect(toolbar()).not.toBeNull(), slow);
      act(select);
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(toolbar() !== null).toBe(shown);
    };
    const codeStart = editor.state.doc.child(0).nodeSize + 1;
    await shownOver(() => void editor.commands.setTextSelection({ from: 2, to: 12 }), true);
    await shownOver(() => void editor.commands.setTextSelection(3), false);
    // "plain words " is 12 characters; the mention follows it.
    await shownOver(() => void editor.commands.setNodeSelection(13), false);
    await shownOver(
      () => void editor.commands.setTextSelection({ from: codeStart, to: codeStart + 2 }),
      false,
    );
    await shownOver(() => void fireEvent.blur(editor.view.dom), false);
  });

  it("formats on the press, keeps the selection and marks the active format", async () => {
    const editor = await focusedEditor();
    act(() => void editor.commands.setTextSelection({ from: 1, to: 6 }));
    const bold = await screen.findByRole("button", { name: "Bold (Ctrl+B)" }, slow);
    expect(bold.getAttribute("aria-pressed")).toBe("false");
    const pressed = fireEvent.mouseDown(bold);
    expect(pressed).toBe(false); // the press does not move the focus
    expect(editor.isActive("bold")).toBe(true);
    expect(editor.state.selection).toMatchObject({ from: 1, to: 6 });
    await waitFor(() =>
      expect(
        screen.getByRole("button", { name: "Bold (Ctrl+B)" }).getAttribute("aria-pressed"),
      ).toBe("true"),
    );
    fireEvent.mouseDown(screen.getByRole("button", { name: "Heading 2" }));
    expect(editor.isActive("heading", { level: 2 })).toBe(true);
    const toolbarButtons = [...toolbar()!.querySelectorAll("button")];
    expect(toolbarButtons.map((b) => b.getAttribute("title"))).toEqual([
      "Bold (Ctrl+B)",
      "Italic (Ctrl+I)",
      "Underline (Ctrl+U)",
      "Strikethrough",
      "Inline code (`)",
      "Code block",
      "Heading 1",
      "Heading 2",
      "Heading 3",
      "Bullet list",
      "Numbered list",
      "Blockquote",
    ]);
  });

  it("is reached from the selection by Alt+F10, walked by the arrows, and left by Escape", async () => {
    const editor = await focusedEditor();
    act(() => void editor.commands.setTextSelection({ from: 1, to: 6 }));
    await waitFor(() => expect(toolbar()).not.toBeNull(), slow);
    const focused = () => document.activeElement?.getAttribute("title");
    const key = (key: string, init: KeyboardEventInit = {}) =>
      act(() => void fireEvent.keyDown(document.activeElement!, { key, ...init }));
    key("F10", { altKey: true });
    expect(focused()).toBe("Bold (Ctrl+B)");
    key("ArrowLeft");
    expect(focused()).toBe("Blockquote");
    key("Home");
    key("ArrowRight");
    expect(focused()).toBe("Italic (Ctrl+I)");
    // Only the button reached is a Tab stop.
    const stops = [...toolbar()!.querySelectorAll("button")].filter((b) => b.tabIndex === 0);
    expect(stops.map((b) => b.title)).toEqual(["Italic (Ctrl+I)"]);
    // The keyboard's click formats and keeps the focus in the toolbar.
    act(() => void fireEvent.click(document.activeElement!, { detail: 0 }));
    expect(editor.isActive("italic")).toBe(true);
    await waitFor(() =>
      expect(
        screen.getByRole("button", { name: "Italic (Ctrl+I)" }).getAttribute("aria-pressed"),
      ).toBe("true"),
    );
    expect(focused()).toBe("Italic (Ctrl+I)");
    key("Escape");
    await waitFor(() => expect(editor.view.hasFocus()).toBe(true));
    expect(editor.state.selection).toMatchObject({ from: 1, to: 6 });
    expect(toolbar()).not.toBeNull();
  });
});
