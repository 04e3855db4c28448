import { describe, expect, it } from "vitest";
import {
  appendNode,
  byPosition,
  dropMoves,
  dropPosition,
  insertRootAfter,
  canInsertAfter,
  sameDrawnNode,
  removeNode,
  replaceContent,
  subtreeIds,
  toNode,
  type NodeModel,
} from "./model";

const node = (
  id: string,
  position: number,
  children: NodeModel[] = [],
  parentId: string | null = null,
) => toNode({ id, type: "t", contextId: "c", position, parentId: parentId ?? undefined, children });

describe("node models", () => {
  it("reads a wire node with everything absent as empty values", () => {
    expect(toNode({ id: "a", type: "t", contextId: "c", position: 2, content: null })).toEqual({
      id: "a",
      type: "t",
      parentId: null,
      contextId: "c",
      content: {},
      position: 2,
      actorId: null,
      children: [],
      createdAt: "",
      updatedAt: "",
    });
  });

  it("orders by position and keeps the core's order for equal positions", () => {
    const nodes = [node("a", 2), node("b", 1), node("c", 1), node("d", 0)];
    expect(byPosition(nodes).map((n) => n.id)).toEqual(["d", "b", "c", "a"]);
    expect(nodes.map((n) => n.id)).toEqual(["a", "b", "c", "d"]);
  });
});

describe("where a dragged root lands", () => {
  const roots = [node("a", 0), node("b", 1), node("c", 2)];
  it.each([
    ["the third onto the first", "c", "a", -1],
    ["the first onto the third", "a", "c", 3],
    ["the second onto the first", "b", "a", -1],
    ["the second onto the third", "b", "c", 3],
    ["onto itself", "a", "a", null],
    ["onto nothing", "a", null, null],
    ["onto a node of another level", "a", "x", null],
    ["a node of another level", "x", "a", null],
  ])("%s", (_name, dragged, target, position) => {
    expect(dropPosition(byPosition(roots), dragged, target)).toBe(position);
  });
});

describe("edits of a cached tree", () => {
  const tree = () => [
    node("a", 0, [node("a1", 0, [node("a1x", 0, [], "a1")], "a")]),
    node("b", 1, [node("b1", 0, [], "b")]),
  ];

  it("replaces the content of a node at any depth and copies only its path", () => {
    const before = tree();
    const after = replaceContent(before, "a1x", { nodes: [] });
    expect(after[0].children[0].children[0].content).toEqual({ nodes: [] });
    expect(after[1]).toBe(before[1]);
    expect(replaceContent(before, "none", {})).toBe(before);
  });

  it("removes a node with what is below it, at any depth", () => {
    expect(removeNode(tree(), "a1")[0].children).toEqual([]);
    expect(removeNode(tree(), "b").map((n) => n.id)).toEqual(["a"]);
  });

  it("names a node and everything below it", () => {
    expect(subtreeIds(tree(), "a").sort()).toEqual(["a", "a1", "a1x"]);
    expect(subtreeIds(tree(), "gone")).toEqual(["gone"]);
  });

  it("appends a root last and a child as the last child of its parent", () => {
    expect(appendNode(tree(), node("c", 2)).map((n) => n.id)).toEqual(["a", "b", "c"]);
    const withChild = appendNode(tree(), node("a2", 1, [], "a"));
    expect(withChild[0].children.map((n) => n.id)).toEqual(["a1", "a2"]);
    expect(appendNode(tree(), node("z", 0, [], "nobody"))).toEqual(tree());
  });

  it("puts a new root right after another, or last when that one is gone", () => {
    expect(insertRootAfter(tree(), "a", node("n", 1)).map((n) => n.id)).toEqual(["a", "n", "b"]);
    expect(insertRootAfter(tree(), "gone", node("n", 1)).map((n) => n.id)).toEqual(["a", "b", "n"]);
    expect(insertRootAfter(tree(), null, node("n", 1)).map((n) => n.id)).toEqual(["a", "b", "n"]);
  });

  // The core moves every root at or after the new one's position one on; the cached tree follows,
  // so the page needs no second read to order its next blocks.
  it("moves the roots after a new one on by one, as the core does", () => {
    const roots = [node("a", 0), node("b", 1), node("c", 2), node("d", 7)];
    const placed = insertRootAfter(roots, "a", node("n", 1));
    expect(placed.map((n) => [n.id, n.position])).toEqual([
      ["a", 0],
      ["n", 1],
      ["b", 2],
      ["c", 3],
      ["d", 8],
    ]);
    expect(placed[0]).toBe(roots[0]);
    expect(canInsertAfter(roots, "b")).toBe(true);
    expect(canInsertAfter(roots, "gone")).toBe(false);
    expect(canInsertAfter([...roots, node("top", 2 ** 63)], "b")).toBe(false);
  });

  it("draws a row again only for what it shows, not for its position", () => {
    const a = node("a", 0);
    expect(sameDrawnNode(a, { ...a, position: 5 })).toBe(true);
    expect(sameDrawnNode(a, { ...a, content: { ...a.content } })).toBe(false);
    expect(sameDrawnNode(a, { ...a, children: [] })).toBe(false);
    expect(sameDrawnNode(a, { ...a, updatedAt: "later" })).toBe(false);
  });

  // A fetch begun after the core made the node can land before the creation's answer is applied.
  it("never holds a node twice when a fetch brought it in first", () => {
    const fetched = tree();
    expect(appendNode(fetched, node("b", 9))).toBe(fetched);
    expect(appendNode(fetched, node("a1", 9, [], "a"))).toBe(fetched);
    const withGroup = node("b", 1, [node("g", 0, [], "b")]);
    const placed = insertRootAfter(fetched, null, withGroup);
    expect(placed.map((n) => n.id)).toEqual(["a", "b"]);
    expect(placed[1]).toBe(withGroup);
  });
});

describe("the moves of a dropped root", () => {
  const at = (...positions: number[]) => positions.map((p, i) => node("abcd"[i], p));
  it.each([
    [
      "below the next, at the position after it held",
      at(0, 1, 2, 3),
      "b",
      "c",
      [
        ["c", 1],
        ["b", 2],
      ],
    ],
    [
      "above the one before",
      at(0, 1, 2, 3),
      "c",
      "b",
      [
        ["c", 1],
        ["b", 2],
      ],
    ],
    [
      "past two, the stretch renumbered",
      at(0, 1, 2, 3),
      "a",
      "c",
      [
        ["b", 0],
        ["c", 1],
        ["a", 2],
      ],
    ],
    ["into a gap, alone", at(0, 10, 20), "a", "b", [["a", 11]]],
    ["onto the first, before it", at(0, 1, 2), "c", "a", [["c", -1]]],
    ["onto the last, after it", at(0, 1, 2), "a", "c", [["a", 3]]],
    ["beside equal positions, alone", at(0, 1, 1, 2), "a", "b", [["a", 2]]],
  ])("%s", (_name, roots, dragged, target, moves) => {
    expect(dropMoves(roots, dragged, target)).toEqual(
      moves.map(([id, position]) => ({ id, position })),
    );
  });

  it("is none onto itself or onto nothing", () => {
    expect(dropMoves(at(0, 1), "a", "a")).toBeNull();
    expect(dropMoves(at(0, 1), "a", null)).toBeNull();
  });
});
