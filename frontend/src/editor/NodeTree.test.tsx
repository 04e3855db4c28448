import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClientProvider } from "@tanstack/react-query";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { registerBlockComponents } from "./blockRegistry";
import { queryKeys } from "../frame/data";
import { AddBlockButton } from "./AddBlockButton";
import { OwnerBlocks } from "./OwnerBlocks";
import { NO_PROJECT_REMINDER_NOTICE } from "./NodeContextMenu";
import { usePendingFocus } from "./pendingFocus";
import { editorBlockComponents } from "./registry";
import { installFakeNodeCore, nest, wireBlock, type FakeNodeCore } from "./testing/fakeNodeCore";
import {
  editorOf,
  renderTree,
  TreeScreen,
  treeClient,
  type TreeScreenProps,
} from "./testing/renderTree";

// Every open rich-text editor marks its saves once each time it is drawn: the count of its draws.
const editorDraws = vi.hoisted(() => ({ count: 0 }));
vi.mock("../frame/data", async (importOriginal) => {
  const data = await importOriginal<typeof import("../frame/data")>();
  return {
    ...data,
    useSaveTracker: () => {
      editorDraws.count += 1;
      return data.useSaveTracker();
    },
  };
});

let core: FakeNodeCore;
const text = (value: string) => ({
  nodes: [
    {
      type: "urn:qd:node:rtt:paragraph",
      attrs: { textAlign: null },
      children: [{ type: "urn:qd:node:rtt:text", text: value }],
    },
  ],
});

describe("drawing a tree", () => {
  it("shows a node of a type without a component as unknown, and every node until the types are known", async () => {
    core = installFakeNodeCore([
      ...wireBlock("wiki", "w", "a", 0, text("kept")),
      {
        id: "odd",
        type: "urn:qd:node:poll",
        contextId: "w",
        contextType: "wiki",
        content: {},
        position: 1,
        createdAt: "",
        updatedAt: "",
      },
    ]);
    const release = core.hold("get_node_definitions");
    renderTree({ contextId: "w", contextType: "wiki", projectId: "p" });
    await screen.findByText("Unknown node type: urn:qd:node:wiki-block");
    expect(screen.getByText("Unknown node type: urn:qd:node:wiki-content-group")).toBeTruthy();
    release();
    await waitFor(() => expect(editorOf("a-g")).toBeDefined());
    expect(screen.getByText("Unknown node type: urn:qd:node:poll")).toBeTruthy();
    expect(screen.queryByText("Unknown node type: urn:qd:node:wiki-block")).toBeNull();
  });

  it("draws the blocks by position, equal positions in the core's order", async () => {
    core = installFakeNodeCore([
      ...wireBlock("wiki", "w", "late", 5, text("third")),
      ...wireBlock("wiki", "w", "tie1", 1, text("first")),
      ...wireBlock("wiki", "w", "tie2", 1, text("second")),
    ]);
    // The fake answers in stored order for equal positions, as the core does.
    renderTree({ contextId: "w", contextType: "wiki", projectId: "p" });
    await waitFor(() => expect(document.querySelectorAll(".ProseMirror")).toHaveLength(3));
    const texts = [...document.querySelectorAll(".ProseMirror")].map((e) => e.textContent);
    expect(texts).toEqual(["first", "second", "third"]);
  });

  it.each([
    ["warning", "amber"],
    ["error", "red"],
    ["success", "emerald"],
  ])("draws the text of a block whose variant is %s inside a callout", async (variant, colour) => {
    core = installFakeNodeCore(wireBlock("wiki", "w", "a", 0, text("careful")));
    core.nodes[0].content = { variant };
    renderTree({ contextId: "w", contextType: "wiki", projectId: "p" });
    await waitFor(() => expect(editorOf("a-g")).toBeDefined());
    const callout = document.querySelector(`[data-callout="${variant}"]`)!;
    expect(callout.className).toContain(`border-${colour}-500`);
    expect(within(callout as HTMLElement).getByText("careful")).toBeTruthy();
  });
});

describe("the right-click menu", () => {
  async function openMenu(props: TreeScreenProps) {
    core = installFakeNodeCore(wireBlock(props.contextType, props.contextId, "a", 0, text("x")));
    renderTree(props);
    await waitFor(() => expect(editorOf("a-g")).toBeDefined());
    fireEvent.contextMenu(document.querySelector('[data-node-id="a-g"] .ProseMirror')!);
    return screen.findByRole("menu");
  }

  it("in a task without a project, says why no reminder can be set", async () => {
    const menu = await openMenu({ contextId: "t", contextType: "task", projectId: null });
    expect(within(menu).getByText(NO_PROJECT_REMINDER_NOTICE)).toBeTruthy();
    expect(within(menu).queryByText("Set Reminder")).toBeNull();
  });

  it("in a project's page, opens the reminder form for the node, closed by Escape or a click outside", async () => {
    const menu = await openMenu({ contextId: "w", contextType: "wiki", projectId: "p" });
    fireEvent.click(within(menu).getByText("Set Reminder"));
    expect(await screen.findByRole("dialog", { name: "Set Reminder" })).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Set Reminder" })).toBeNull());

    fireEvent.contextMenu(document.querySelector('[data-node-id="a-g"] .ProseMirror')!);
    fireEvent.click(within(await screen.findByRole("menu")).getByText("Set Reminder"));
    const form = await screen.findByRole("dialog", { name: "Set Reminder" });
    fireEvent.mouseDown(form);
    expect(screen.getByRole("dialog", { name: "Set Reminder" })).toBeTruthy();
    fireEvent.mouseDown(screen.getByTestId("reminder-layer"));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Set Reminder" })).toBeNull());
  });

  it.each([
    [
      "the mouse, on the menu",
      (text: Element) => {
        fireEvent.pointerDown(text);
        fireEvent.contextMenu(text);
      },
      "menu",
    ],
    [
      "Shift+F10, on its first item",
      (text: Element) => fireEvent.keyDown(text, { key: "F10", shiftKey: true }),
      "menuitem",
    ],
  ])("opened by %s, puts the focus", async (_how, open, role) => {
    core = installFakeNodeCore(wireBlock("wiki", "w", "a", 0, text("x")));
    renderTree({ contextId: "w", contextType: "wiki", projectId: "p" });
    await waitFor(() => expect(editorOf("a-g")).toBeDefined());
    open(document.querySelector('[data-node-id="a-g"] .ProseMirror')!);
    const menu = await screen.findByRole("menu");
    await waitFor(() => expect(document.activeElement?.getAttribute("role")).toBe(role));
    expect(menu.contains(document.activeElement)).toBe(true);
  });

  it("deletes the block of the text it was opened on", async () => {
    const menu = await openMenu({ contextId: "w", contextType: "wiki", projectId: "p" });
    fireEvent.click(within(menu).getByText("Delete"));
    await waitFor(() => expect(core.sent("delete_node")).toHaveLength(1));
    expect(core.sent("delete_node")[0].id).toBe("a");
    await waitFor(() => expect(document.querySelector('[data-node-id="a"]')).toBeNull());
  });
});

function ScreenWithAdd(props: TreeScreenProps) {
  return (
    <>
      <TreeScreen {...props} />
      <AddBlockButton contextId={props.contextId} contextType={props.contextType} />
    </>
  );
}

describe("adding blocks", () => {
  beforeEach(() => {
    registerBlockComponents(editorBlockComponents);
    usePendingFocus.getState().clearPendingFocus();
  });

  it("makes the first block of an empty owner at 0 with its group at 0, and focuses its editor", async () => {
    core = installFakeNodeCore([]);
    const props = { contextId: "w", contextType: "wiki", projectId: "p" };
    const client = treeClient();
    render(
      <QueryClientProvider client={client}>
        <ScreenWithAdd {...props} />
      </QueryClientProvider>,
    );
    await waitFor(() => expect(core.sent("get_node_tree")).toHaveLength(1));
    expect(document.querySelector("[data-node-level]")).toBeNull();
    fireEvent.click(screen.getByText("Add block"));
    await waitFor(() => expect(core.sent("create_node")).toHaveLength(2));
    const [block, group] = core.sent("create_node").map((a) => a.req as Record<string, unknown>);
    expect(block).toEqual({
      type: "urn:qd:node:wiki-block",
      parentId: "",
      contextId: "w",
      contextType: "wiki",
      content: {},
      position: -1,
    });
    expect(group).toMatchObject({ type: "urn:qd:node:wiki-content-group", position: 0 });
    expect(core.nodes.map((n) => n.position)).toEqual([0, 0]);
    const groupId = core.nodes[1].id;
    await waitFor(() => expect(editorOf(groupId)).toBeDefined());
    await waitFor(() => expect(editorOf(groupId)!.isFocused).toBe(true));
    expect(usePendingFocus.getState().pendingFocusId).toBeNull();
  });

  it("keeps a new block that a fetch of the tree answered before it was made lands after", async () => {
    core = installFakeNodeCore(wireBlock("wiki", "w", "a", 0, text("one")));
    const client = treeClient();
    render(
      <QueryClientProvider client={client}>
        <ScreenWithAdd contextId="w" contextType="wiki" projectId="p" />
      </QueryClientProvider>,
    );
    await waitFor(() => expect(editorOf("a-g")).toBeDefined());
    // A save's refetch: the core answers it at once, before the new block exists, and the
    // answer comes back only after the block and its group were made.
    let land = () => {};
    core.on("get_node_tree", (args) => {
      const answer = nest(core.nodes.filter((n) => n.contextId === args.contextId));
      return new Promise((resolve) => (land = () => resolve(answer)));
    });
    void client.invalidateQueries({ queryKey: queryKeys.nodes("w") });
    fireEvent.click(screen.getByText("Add block"));
    await waitFor(() => expect(core.sent("create_node")).toHaveLength(2));
    const groupId = core.nodes[core.nodes.length - 1].id;
    await waitFor(() => expect(editorOf(groupId)?.isFocused).toBe(true));
    await act(async () => {
      land();
      await new Promise((done) => setTimeout(done, 20));
    });
    expect(editorOf(groupId)?.isFocused).toBe(true);
    expect(document.querySelectorAll(".ProseMirror")).toHaveLength(2);
  });

  it("makes one block for a double click, and the next for a click after it landed", async () => {
    core = installFakeNodeCore([]);
    render(
      <QueryClientProvider client={treeClient()}>
        <ScreenWithAdd contextId="w" contextType="wiki" projectId="p" />
      </QueryClientProvider>,
    );
    await waitFor(() => expect(core.sent("get_node_tree")).toHaveLength(1));
    const release = core.hold("create_node");
    fireEvent.click(screen.getByText("Add block"));
    fireEvent.click(screen.getByText("Add block"));
    release();
    await waitFor(() => expect(document.querySelectorAll(".ProseMirror")).toHaveLength(1));
    await act(async () => {
      await new Promise((done) => setTimeout(done, 20));
    });
    expect(core.sent("create_node")).toHaveLength(2);
    fireEvent.click(screen.getByText("Add block"));
    await waitFor(() => expect(document.querySelectorAll(".ProseMirror")).toHaveLength(2));
    expect(core.sent("create_node")).toHaveLength(4);
  });

  it("says a refused add under the button and clears it when the next add lands", async () => {
    core = installFakeNodeCore([]);
    core.refuse("create_node", "the owner is gone");
    render(
      <QueryClientProvider client={treeClient()}>
        <ScreenWithAdd contextId="w" contextType="wiki" projectId="p" />
      </QueryClientProvider>,
    );
    fireEvent.click(screen.getByText("Add block"));
    expect((await screen.findByRole("alert")).textContent).toBe("the owner is gone");
    expect(core.nodes).toEqual([]);
    core.accept("create_node");
    fireEvent.click(screen.getByText("Add block"));
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    expect(core.nodes).toHaveLength(2);
  });

  it("makes the next block right after this one on Shift+Enter, and moves the caret into it", async () => {
    core = installFakeNodeCore([
      ...wireBlock("wiki", "w", "a", 0, text("one")),
      ...wireBlock("wiki", "w", "b", 1, text("two")),
    ]);
    renderTree({ contextId: "w", contextType: "wiki", projectId: "p" });
    await waitFor(() => expect(editorOf("a-g")).toBeDefined());
    const dom = editorOf("a-g")!.view.dom;
    act(() => void fireEvent.keyDown(dom, { key: "Enter", shiftKey: true }));
    await waitFor(() => expect(core.sent("create_node_after")).toHaveLength(1));
    expect(core.sent("create_node_after")[0]).toEqual({
      contextId: "w",
      contextType: "wiki",
      afterId: "a",
      nodeType: "urn:qd:node:wiki-block",
    });
    await waitFor(() => expect(document.querySelectorAll(".ProseMirror")).toHaveLength(3));
    const texts = [...document.querySelectorAll(".ProseMirror")].map((e) => e.textContent);
    expect(texts).toEqual(["one", "", "two"]);
    const created = core.nodes.find(
      (n) =>
        n.type === "urn:qd:node:wiki-content-group" && n.parentId !== "a" && n.parentId !== "b",
    )!;
    await waitFor(() => expect(editorOf(created.id)?.isFocused).toBe(true));
    // Plain Enter stays inside the block: a new paragraph, no new block.
    act(() => void fireEvent.keyDown(editorOf("a-g")!.view.dom, { key: "Enter" }));
    expect(core.sent("create_node_after")).toHaveLength(1);
  });
});

describe("the cost of a new block", () => {
  it("draws none of the page's other open editors again as the new one takes the focus", async () => {
    const ids = Array.from({ length: 12 }, (_, at) => `b${at}`);
    core = installFakeNodeCore(ids.flatMap((id, at) => wireBlock("wiki", "w", id, at, text(id))));
    renderTree({ contextId: "w", contextType: "wiki", projectId: "p" });
    await waitFor(() => expect(editorOf("b11-g")).toBeDefined());
    await act(() => new Promise((done) => setTimeout(done, 30)));
    const before = editorDraws.count;
    act(() => void fireEvent.keyDown(editorOf("b5-g")!.view.dom, { key: "Enter", shiftKey: true }));
    await waitFor(() => expect(document.querySelectorAll(".ProseMirror")).toHaveLength(13));
    const group = core.nodes.find((n) => n.parentId !== undefined && !ids.includes(n.parentId))!;
    await waitFor(() => expect(editorOf(group.id)?.isFocused).toBe(true));
    await act(() => new Promise((done) => setTimeout(done, 30)));
    // The new editor's own draws and the left one's, whatever the page's length.
    expect(editorDraws.count - before).toBeLessThan(ids.length);
  });
});

describe("quick clicks on blocks that leave", () => {
  const deleteButton = (groupId: string) =>
    document.querySelector(`[data-node-id="${groupId}"] button[title="Delete block"]`)!;
  // A pointer click at (x, y) as the web view sends it: a move only when the pointer moved.
  const press = (target: Element, at: { x: number; y: number }, moved: boolean) => {
    const place = { clientX: at.x, clientY: at.y };
    if (moved) fireEvent.pointerMove(target, place);
    fireEvent.pointerDown(target, place);
    fireEvent.click(target, { ...place, detail: 1 });
  };

  it("delete one block, however often the resting pointer clicks where its button was", async () => {
    core = installFakeNodeCore([
      ...wireBlock("wiki", "w", "q1", 0, text("one")),
      ...wireBlock("wiki", "w", "q2", 1, text("two")),
      ...wireBlock("wiki", "w", "q3", 2, text("three")),
    ]);
    renderTree({ contextId: "w", contextType: "wiki", projectId: "p" });
    await waitFor(() => expect(editorOf("q3-g")).toBeDefined());
    const at = { x: 600, y: 40 };
    press(deleteButton("q1-g"), at, true);
    await waitFor(() => expect(document.querySelector('[data-node-id="q1"]')).toBeNull());
    // The next block's button now lies under the pointer, which has not moved.
    fireEvent.pointerOver(deleteButton("q2-g"), { clientX: at.x, clientY: at.y });
    for (let i = 0; i < 3; i++) press(deleteButton("q2-g"), at, false);
    await act(async () => {});
    expect(core.sent("delete_node").map((a) => a.id)).toEqual(["q1"]);

    // Once the pointer moves onto it, the block takes clicks again; the keyboard always does.
    press(deleteButton("q2-g"), { x: 601, y: 41 }, true);
    await waitFor(() => expect(document.querySelector('[data-node-id="q2"]')).toBeNull());
    fireEvent.click(deleteButton("q3-g"), { detail: 0 });
    await waitFor(() =>
      expect(core.sent("delete_node").map((a) => a.id)).toEqual(["q1", "q2", "q3"]),
    );
  });
});

describe("the focus after a block is deleted", () => {
  const deleteButton = (groupId: string) =>
    document.querySelector<HTMLElement>(
      `[data-node-id="${groupId}"] button[title="Delete block"]`,
    )!;

  it.each([
    { blocks: ["q1", "q2", "q3"], gone: "q2", lands: "block q1" },
    { blocks: ["q1", "q2", "q3"], gone: "q1", lands: "block q2" },
    { blocks: ["q1"], gone: "q1", lands: "Add block" },
  ])("deleting $gone of $blocks puts it in $lands", async ({ blocks, gone, lands }) => {
    core = installFakeNodeCore(
      blocks.flatMap((id, at) => wireBlock("wiki", "w", id, at, text(id))),
    );
    registerBlockComponents(editorBlockComponents);
    render(
      <QueryClientProvider client={treeClient()}>
        <OwnerBlocks contextId="w" contextType="wiki" projectId="p" />
      </QueryClientProvider>,
    );
    await waitFor(() => expect(editorOf(`${blocks.at(-1)}-g`)).toBeDefined());
    const button = deleteButton(`${gone}-g`);
    button.focus();
    fireEvent.click(button, { detail: 0 });
    await waitFor(() => expect(document.querySelector(`[data-node-id="${gone}"]`)).toBeNull());
    await waitFor(() => expect(document.activeElement).not.toBe(document.body));
    if (lands === "Add block") {
      expect(document.activeElement).toBe(screen.getByRole("button", { name: "Add block" }));
    } else {
      const block = document.querySelector(`[data-node-id="${lands.slice(6)}"]`)!;
      expect(block.contains(document.activeElement)).toBe(true);
      expect(document.activeElement?.getAttribute("contenteditable")).toBe("true");
    }
  });
});
