import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { TextSelection } from "@tiptap/pm/state";
import { beforeAll, describe, expect, it } from "vitest";
import { installFakeNodeCore, wireBlock, type FakeNodeCore } from "../testing/fakeNodeCore";
import { editorOf, renderTree } from "../testing/renderTree";
import { findTodoItem } from "./checklist";
import type { EditorNode } from "./tipTapTransformer";

const PAGE = "page-1";
const rtt = (name: string) => `urn:qd:node:rtt:${name}`;
const text = (value: string) => ({ type: rtt("text"), text: value });
const paragraph = (value = "") => ({
  type: rtt("paragraph"),
  attrs: { textAlign: null },
  ...(value ? { children: [text(value)] } : {}),
});
const item = (value: string, checked = false) => ({
  type: rtt("todo-item"),
  attrs: { checked },
  children: [paragraph(value)],
});
const list = (...items: object[]) => ({ type: rtt("todo-list"), children: items });

let core: FakeNodeCore;

beforeAll(() => {
  Range.prototype.getBoundingClientRect ??= () => new DOMRect();
  Range.prototype.getClientRects ??= () => [] as unknown as DOMRectList;
});

async function open(nodes: object[]) {
  core = installFakeNodeCore(wireBlock("wiki", PAGE, "a", 0, { nodes }));
  renderTree({ contextId: PAGE, contextType: "wiki", projectId: "p1" });
  await waitFor(() => expect(editorOf("a-g")).toBeDefined());
  return editorOf("a-g")!;
}

/** Puts the caret at the `offset`-th character of the text block holding `needle`. */
function caretIn(needle: string | null, offset: number) {
  const editor = editorOf("a-g")!;
  let at = -1;
  editor.state.doc.descendants((node, pos) => {
    if (
      at < 0 &&
      node.isTextblock &&
      (needle === null ? node.content.size === 0 : node.textContent === needle)
    )
      at = pos + 1 + offset;
  });
  act(
    () =>
      void editor.view.dispatch(
        editor.state.tr.setSelection(TextSelection.create(editor.state.doc, at)),
      ),
  );
}

const press = (key: string, shiftKey = false) =>
  act(() => void fireEvent.keyDown(editorOf("a-g")!.view.dom, { key, shiftKey }));

/** The document as lines: "[ ] text" for an item, "text" for a paragraph, "--" between lists. */
function outline(): string[] {
  const doc = editorOf("a-g")!.getJSON() as EditorNode;
  return (doc.content ?? []).flatMap((block: EditorNode) =>
    block.type === "todoList"
      ? [
          "--",
          ...(block.content ?? []).map(
            (entry: EditorNode) =>
              `[${entry.attrs?.checked ? "x" : " "}] ${entry.content?.[0]?.content?.[0]?.text ?? ""}`,
          ),
        ]
      : [`${block.type}: ${block.content?.[0]?.text ?? ""}`],
  );
}

describe("keys in a checklist", () => {
  it.each([
    [
      "Enter in an empty last item leaves the list",
      [list(item("one"), item(""))],
      [null, 0],
      ["--", "[ ] one", "paragraph: "],
    ],
    [
      "Enter in an empty middle item splits the list around a paragraph",
      [list(item("one"), item(""), item("three"))],
      [null, 0],
      ["--", "[ ] one", "paragraph: ", "--", "[ ] three"],
    ],
    [
      "Enter at the start of an item adds an empty item above it",
      [list(item("one", true))],
      ["one", 0],
      ["--", "[ ] ", "[x] one"],
    ],
    [
      "Enter inside an item splits it, the new item unticked",
      [list(item("onetwo", true))],
      ["onetwo", 3],
      ["--", "[x] one", "[ ] two"],
    ],
  ] as const)("%s", async (_label, nodes, [needle, offset], expected) => {
    await open([...nodes]);
    caretIn(needle, offset);
    press("Enter");
    expect(outline()).toEqual(expected);
  });

  it("Backspace in an empty item lifts it out of the list", async () => {
    await open([list(item("one"), item(""))]);
    caretIn(null, 0);
    press("Backspace");
    expect(outline()).toEqual(["--", "[ ] one", "paragraph: "]);
  });

  it("swallows Tab and Shift+Tab inside a checklist only", async () => {
    const editor = await open([list(item("one")), paragraph("after")]);
    caretIn("one", 1);
    expect(fireEvent.keyDown(editor.view.dom, { key: "Tab" })).toBe(false);
    expect(fireEvent.keyDown(editor.view.dom, { key: "Tab", shiftKey: true })).toBe(false);
    caretIn("after", 1);
    expect(fireEvent.keyDown(editor.view.dom, { key: "Tab" })).toBe(true);
    expect(outline()).toEqual(["--", "[ ] one", "paragraph: after"]);
  });
});

describe("turning text into a checklist", () => {
  it("makes a heading one item holding its text as a paragraph", async () => {
    const editor = await open([
      { type: rtt("heading"), attrs: { level: 2, textAlign: "center" }, children: [text("Goals")] },
    ]);
    caretIn("Goals", 2);
    act(() => void editor.commands.insertTodoList());
    expect(editor.getJSON().content).toEqual([
      {
        type: "todoList",
        content: [
          {
            type: "todoItem",
            attrs: { checked: false },
            content: [
              {
                type: "paragraph",
                attrs: { textAlign: "center" },
                content: [{ type: "text", text: "Goals" }],
              },
            ],
          },
        ],
      },
    ]);
    expect(findTodoItem(editor.state)).not.toBeNull();
    expect(editor.state.selection.$from.parentOffset).toBe(2);
  });

  it("gives one item per selected paragraph, and refuses inside a checklist", async () => {
    const editor = await open([paragraph("a"), paragraph("b")]);
    act(
      () =>
        void editor.commands.setTextSelection({ from: 1, to: editor.state.doc.content.size - 1 }),
    );
    act(() => void editor.commands.insertTodoList());
    expect(outline()).toEqual(["--", "[ ] a", "[ ] b"]);
    expect(editor.can().insertTodoList()).toBe(false);
  });
});

describe("ticking an item", () => {
  it("saves the block at once with the item ticked", async () => {
    await open([list(item("ship"))]);
    const box = screen.getByRole("checkbox", { name: "ship" }) as HTMLInputElement;
    expect(box.checked).toBe(false);
    fireEvent.click(box);
    await waitFor(() => expect(core.sent("update_node_content")).toHaveLength(1));
    expect(core.sent("update_node_content")[0].content).toEqual({
      nodes: [list(item("ship", true))],
    });
    expect(box.checked).toBe(true);
    expect(box.closest("li")?.dataset.checked).toBe("true");
  });
});
