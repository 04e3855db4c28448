import { act, render, waitFor } from "@testing-library/react";
import { QueryClientProvider } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import type { ReactNode } from "react";
import { registerBlockComponents } from "./blockRegistry";
import { useMoveNode, useUpdateNodeContent } from "./queries";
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
  save: ReturnType<typeof useUpdateNodeContent>;
};

// The page with its blocks a, b and c, and a hand on the move and the save it makes.
async function pageOfThree(): Promise<{ core: FakeNodeCore; edits: () => Edits }> {
  const core = installFakeNodeCore(
    ["a", "b", "c"].flatMap((id, at) => wireBlock("wiki", "w", id, at, text(id))),
  );
  registerBlockComponents(editorBlockComponents);
  let edits: Edits | null = null;
  function Hands({ children }: { children: ReactNode }) {
    edits = { move: useMoveNode("w", "wiki"), save: useUpdateNodeContent("w", "wiki") };
    return children;
  }
  render(
    <QueryClientProvider client={treeClient()}>
      <Hands>
        <TreeScreen contextId="w" contextType="wiki" projectId="p" />
      </Hands>
    </QueryClientProvider>,
  );
  await waitFor(() => expect(editorOf("c-g")).toBeDefined());
  return { core, edits: () => edits! };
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
});
