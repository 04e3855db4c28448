import { act, render, waitFor } from "@testing-library/react";
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import type { ReactNode } from "react";
import { registerBlockComponents } from "./blockRegistry";
import { queryKeys } from "../frame/data";
import {
  byPosition,
  dropMoves,
  insertRootAfter,
  removeNode,
  toNode,
  type NodeModel,
} from "./model";
import { useMoveNode, useMoveRoots, useUpdateNodeContent } from "./queries";
import { editorBlockComponents } from "./registry";
import { installFakeNodeCore, wireBlock, type FakeNodeCore } from "./testing/fakeNodeCore";
import { editorOf, TreeScreen, treeClient } from "./testing/renderTree";

const text = (value: string) => ({
  nodes: [
    {
      type: "urn:qd:node:rtt:paragraph",
      attrs: { textAlign: null },
      children: [{ type: "urn:qd:node:rtt:text", text: value }],
    },
  ],
});

const drawnOrder = () =>
  [...document.querySelectorAll('[data-node-level="0"] > [data-click-unit] > [data-node-id]')].map(
    (row) => row.getAttribute("data-node-id"),
  );

type Edits = {
  move: ReturnType<typeof useMoveNode>;
  moveRoots: ReturnType<typeof useMoveRoots>;
  save: ReturnType<typeof useUpdateNodeContent>;
};

// The page with its blocks a, b and c at 0, 1 and 2, stored in the order given, and a hand on
// the moves and the save it makes.
async function pageOfThree(
  stored = ["a", "b", "c"],
): Promise<{ core: FakeNodeCore; client: QueryClient; edits: () => Edits }> {
  const core = installFakeNodeCore(
    stored.flatMap((id) => wireBlock("wiki", "w", id, "abc".indexOf(id), text(id))),
  );
  const client = treeClient();
  registerBlockComponents(editorBlockComponents);
  let edits: Edits | null = null;
  function Hands({ children }: { children: ReactNode }) {
    edits = {
      move: useMoveNode("w", "wiki"),
      moveRoots: useMoveRoots("w", "wiki"),
      save: useUpdateNodeContent("w", "wiki"),
    };
    return children;
  }
  render(
    <QueryClientProvider client={client}>
      <Hands>
        <TreeScreen contextId="w" contextType="wiki" projectId="p" />
      </Hands>
    </QueryClientProvider>,
  );
  await waitFor(() => expect(editorOf("c-g")).toBeDefined());
  return { core, client, edits: () => edits! };
}

const settle = () => act(() => new Promise((done) => setTimeout(done, 30)));

describe("moving a block", () => {
  it("keeps its new place when another block is saved while the tree is being read", async () => {
    const { core, edits } = await pageOfThree();
    // Reads of the tree answer only when let through, as on a busy machine.
    const letRead = core.hold("get_node_tree");
    // a over the lower half of b: below b, equal with c and before it, as the core keeps it.
    act(() => edits().move.mutate({ id: "a", newParentId: null, position: 2 }));
    await waitFor(() => expect(core.sent("move_node")).toHaveLength(1));
    act(() => edits().save.mutate({ id: "c-g", content: text("c typed"), quiet: true }));
    await waitFor(() => expect(core.sent("update_node_content")).toHaveLength(1));
    letRead();
    await settle();
    expect(drawnOrder()).toEqual(["b", "a", "c"]);
    expect(core.nodes.find((n) => n.id === "a")?.position).toBe(2);
  });

  it("goes back to where it stood when the core refuses the move", async () => {
    const { core, edits } = await pageOfThree();
    core.refuse("move_node", "the page could not be written");
    act(() => edits().move.mutate({ id: "c", newParentId: null, position: -1 }));
    await waitFor(() => expect(core.sent("move_node")).toHaveLength(1));
    await settle();
    expect(drawnOrder()).toEqual(["a", "b", "c"]);
  });

  // Equal positions come in the order the core keeps its records in, which a page whose blocks
  // were made out of turn does not share with their places.
  it.each([
    ["below the next", ["c", "b", "a"], "a", "b", ["b", "a", "c"]],
    ["above the one before", ["c", "b", "a"], "c", "b", ["a", "c", "b"]],
    ["past two", ["b", "c", "a"], "c", "a", ["c", "a", "b"]],
  ])(
    "dropped %s, stays where it was dropped once the tree is read again",
    async (_name, stored, dragged, target, order) => {
      const { core, client, edits } = await pageOfThree(stored);
      const cached = client.getQueryData<unknown[]>(queryKeys.nodes("w"))!.map(toNode);
      const moves = dropMoves(byPosition(cached), dragged, target)!;
      act(() => edits().moveRoots.mutate(moves));
      await waitFor(() => expect(drawnOrder()).toEqual(order));
      await act(() => client.invalidateQueries({ queryKey: queryKeys.nodes("w") }));
      await settle();
      expect(drawnOrder()).toEqual(order);
      expect(core.sent("move_node").length).toBeGreaterThan(0);
    },
  );
});

describe("the cached tree", () => {
  const newBlock = toNode({
    id: "n",
    type: "urn:qd:node:wiki-block",
    contextId: "w",
    position: 1,
    children: [
      { id: "n-g", type: "urn:qd:node:wiki-content-group", parentId: "n", contextId: "w" },
    ],
  });
  // Rows are drawn again only for a block that is not the object it was: each edit must leave the
  // others as they were, matched by id however the places of the blocks shift.
  it.each([
    ["a new block between a and b", (tree: NodeModel[]) => insertRootAfter(tree, "a", newBlock)],
    ["a deleted block a", (tree: NodeModel[]) => removeNode(tree, "a")],
    [
      "the tree read again unchanged",
      (tree: NodeModel[]) => tree.map((n) => toNode(JSON.parse(JSON.stringify(n)))),
    ],
  ])("keeps every other block's content and children after %s", async (_name, edit) => {
    const { client } = await pageOfThree();
    const key = queryKeys.nodes("w");
    const before = client.getQueryData<NodeModel[]>(key)!;
    act(() => client.setQueryData<NodeModel[]>(key, edit(before)));
    const after = new Map(client.getQueryData<NodeModel[]>(key)!.map((n) => [n.id, n]));
    for (const block of before.filter((n) => after.has(n.id))) {
      expect(after.get(block.id)!.content).toBe(block.content);
      expect(after.get(block.id)!.children).toBe(block.children);
    }
  });
});
