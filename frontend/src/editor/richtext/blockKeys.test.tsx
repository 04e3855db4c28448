import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { stepMoves } from "../blockMove";
import type { NodeModel } from "../model";
import { installFakeNodeCore, wireBlock, type FakeNodeCore } from "../testing/fakeNodeCore";
import { editorOf, renderTree } from "../testing/renderTree";

const PAGE = "page-1";
const wiki = { contextId: PAGE, contextType: "wiki", projectId: "p1" };
const text = (value: string) => ({ type: "urn:qd:node:rtt:text", text: value });
const paragraph = (value?: string) => ({
  type: "urn:qd:node:rtt:paragraph",
  attrs: { textAlign: null },
  ...(value ? { children: [text(value)] } : {}),
});
const code = (value: string) => ({
  type: "urn:qd:node:rtt:code-block",
  attrs: { language: null },
  children: [text(value)],
});

let core: FakeNodeCore;

async function page(blocks: Record<string, unknown>[][]) {
  core = installFakeNodeCore(
    blocks.flatMap((nodes, index) => wireBlock("wiki", PAGE, `b${index}`, index, { nodes })),
  );
  renderTree(wiki);
  for (let index = 0; index < blocks.length; index++)
    await waitFor(() => expect(editorOf(`b${index}-g`)).toBeDefined());
}

const editor = (index: number) => editorOf(`b${index}-g`)!;
async function caretAt(index: number, where: "start" | "end" | number) {
  act(() => void editor(index).commands.focus(where));
  await waitFor(() => expect(editor(index).view.hasFocus()).toBe(true));
}
const press = (index: number, key: string, mods: Partial<KeyboardEventInit> = {}) =>
  act(() => void fireEvent.keyDown(editor(index).view.dom, { key, ...mods }));

/** Which block's editor has the focus, and whether its caret is at its start or end. */
function caret(): { index: number; at: "start" | "end" | "inside" } {
  for (let index = 0; editorOf(`b${index}-g`); index++) {
    const current = editor(index);
    if (!current.view.hasFocus()) continue;
    const { head } = current.state.selection;
    const at =
      head === 1 ? "start" : head === current.state.doc.content.size - 1 ? "end" : "inside";
    return { index, at };
  }
  return { index: -1, at: "inside" };
}

describe("the caret crossing from block to block", () => {
  it.each([
    { key: "ArrowDown", from: 0, where: "end", to: { index: 1, at: "start" } },
    { key: "ArrowRight", from: 0, where: "end", to: { index: 1, at: "start" } },
    { key: "ArrowUp", from: 1, where: "start", to: { index: 0, at: "end" } },
    { key: "ArrowLeft", from: 1, where: "start", to: { index: 0, at: "end" } },
    // Out of a code block, at its end or start, with nothing added to it.
    { key: "ArrowDown", from: 2, where: "end", to: { index: 3, at: "start" } },
    { key: "ArrowUp", from: 2, where: "start", to: { index: 1, at: "end" } },
    // At the page's edges the caret stays.
    { key: "ArrowUp", from: 0, where: "start", to: { index: 0, at: "start" } },
    { key: "ArrowDown", from: 3, where: "end", to: { index: 3, at: "end" } },
  ] as const)("$key from the $where of block $from", async ({ key, from, where, to }) => {
    await page([[paragraph("One")], [paragraph("Two")], [code("x=1")], [paragraph("Four")]]);
    await caretAt(from, where);
    press(from, key);
    await waitFor(() => expect(caret()).toEqual(to));
    expect(editor(2).state.doc.childCount).toBe(1);
  });

  it("leaves a last code block as it is, rather than adding a paragraph after it", async () => {
    await page([[paragraph("One")], [code("x=1")]]);
    await caretAt(1, "end");
    press(1, "ArrowDown");
    await caretAt(1, "start");
    press(1, "ArrowUp");
    await waitFor(() => expect(caret()).toEqual({ index: 0, at: "end" }));
    expect(editor(1).getJSON().content).toHaveLength(1);
  });

  it("keeps the arrows inside a text away from its edges, and with Shift held", async () => {
    await page([[paragraph("One")], [paragraph("Two")]]);
    await caretAt(0, "end");
    press(0, "ArrowRight", { shiftKey: true });
    expect(caret().index).toBe(0);
    await caretAt(1, 2);
    press(1, "ArrowLeft");
    expect(caret().index).toBe(1);
  });
});

describe("Backspace in a block's text", () => {
  beforeEach(async () => {
    await page([[paragraph("One")], [paragraph()], [paragraph("Three")]]);
  });

  it("removes an empty block with its content group and puts the caret at the end of the one before", async () => {
    await caretAt(1, "start");
    press(1, "Backspace");
    await waitFor(() =>
      expect(core.sent("delete_node")).toEqual([expect.objectContaining({ id: "b1" })]),
    );
    await waitFor(() => expect(editorOf("b1-g")).toBeUndefined());
    expect(editor(0).view.hasFocus()).toBe(true);
    expect(editor(0).state.selection.head).toBe(editor(0).state.doc.content.size - 1);
    // The removed text's leaving writes nothing after the delete.
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(core.sent("update_node_content")).toEqual([]);
  });

  it("removes nothing at the start of a written text, or in the page's first block", async () => {
    await caretAt(2, "start");
    press(2, "Backspace");
    act(() => void editor(0).commands.clearContent());
    await caretAt(0, "start");
    press(0, "Backspace");
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(core.sent("delete_node")).toEqual([]);
  });
});

describe("the block's menu from the keyboard", () => {
  it.each([
    { name: "Shift+F10", key: "F10", shiftKey: true },
    { name: "the menu key", key: "ContextMenu", shiftKey: false },
  ])("opens by $name, and its Delete removes the written block", async ({ key, shiftKey }) => {
    await page([[paragraph("One")], [paragraph("Two")]]);
    await caretAt(1, "end");
    press(1, key, { shiftKey });
    const menu = await screen.findByRole("menu");
    fireEvent.click(within(menu).getByText("Delete"));
    await waitFor(() =>
      expect(core.sent("delete_node")).toEqual([expect.objectContaining({ id: "b1" })]),
    );
  });
});

describe("moving a block by the keyboard", () => {
  it("moves the block one place with Alt+Shift+Arrow, announced, and only within the page", async () => {
    await page([[paragraph("One")], [paragraph("Two")], [paragraph("Three")]]);
    await caretAt(0, "end");
    press(0, "ArrowUp", { altKey: true, shiftKey: true });
    press(0, "ArrowDown", { altKey: true, shiftKey: true });
    await waitFor(() => expect(core.sent("move_node")).toHaveLength(2));
    // Positions 0, 1, 2 leave no room between the second and third: the two change places.
    expect(core.sent("move_node")).toEqual([
      expect.objectContaining({ id: "b0", newParentId: "", position: 1 }),
      expect.objectContaining({ id: "b1", newParentId: "", position: 0 }),
    ]);
    expect(document.querySelector('[role="status"]')?.textContent).toBe(
      "Block moved to place 2 of 3",
    );
    const order = () =>
      [...document.querySelectorAll("[data-block-text]")].map((e) => e.textContent);
    await waitFor(() => expect(order()).toEqual(["Two", "One", "Three"]));
  });

  const blocks = (...positions: number[]) =>
    positions.map((position, index) => ({ id: `b${index}`, position }) as NodeModel);
  it.each([
    { name: "up past the first", at: 1, step: -1, list: [0, 1, 2], moves: [["b1", -1]] },
    { name: "down into a gap", at: 0, step: 1, list: [0, 1, 5], moves: [["b0", 2]] },
    {
      name: "down with no gap",
      at: 0,
      step: 1,
      list: [0, 1, 2],
      moves: [
        ["b0", 1],
        ["b1", 0],
      ],
    },
    { name: "down to the last", at: 0, step: 1, list: [0, 4], moves: [["b0", 5]] },
    { name: "level with its neighbour", at: 0, step: 1, list: [3, 3, 3], moves: [["b0", 4]] },
    { name: "up at the top", at: 0, step: -1, list: [0, 1], moves: null },
    { name: "down at the bottom", at: 1, step: 1, list: [0, 1], moves: null },
  ] as const)("steps $name", ({ at, step, list, moves }) => {
    const found = stepMoves(blocks(...list), `b${at}`, step);
    expect(found?.map((m) => [m.id, m.position]) ?? null).toEqual(moves);
  });
});

describe("the block's row and the Tab key", () => {
  it("reaches the texts alone, not the delete buttons or the drag handles", async () => {
    await page([[paragraph("One")], [paragraph("Two")]]);
    const reachable = [...document.querySelectorAll<HTMLElement>("button, [tabindex]")].filter(
      (element) => element.tabIndex >= 0,
    );
    expect(reachable.map((e) => e.getAttribute("aria-label"))).toEqual([
      "Block text",
      "Block text",
    ]);
    expect(document.querySelectorAll("[data-drag-handle]")).toHaveLength(2);
    expect(document.querySelectorAll('button[aria-label="Delete block"]')).toHaveLength(2);
  });
});
