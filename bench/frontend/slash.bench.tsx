// The slash menu opening in a wiki page of 1,000 blocks, each with its live editor: "/" typed in
// the middle block opens the menu over the page (and a blank typed after it closes it again),
// beside the floor of a letter and a blank typed in the same block, which costs the page the same
// transactions and save bookkeeping without a menu; both are taken back after. No key event is
// sent: each keydown in such a page costs the same with or without the menu (every block's
// context menu listens for it), and would only hide the menu's own cost. The page is drawn once,
// before the timing.
// Run by hand: bench/frontend/run slash

import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { Editor } from "@tiptap/core";
import { afterAll, beforeAll, bench, describe } from "vitest";
import { queryKeys } from "../../frontend/src/frame/bridge";
import { registerBlockComponents } from "../../frontend/src/editor/blockRegistry";
import {
  NodeTree,
  editorBlockComponents,
  toNode,
  toNodeDefinition,
} from "../../frontend/src/editor";
import {
  wireBlock,
  wireDefinitions,
} from "../../frontend/src/editor/testing/fakeNodeCore";
import { editorOf } from "../../frontend/src/editor/testing/renderTree";

const BLOCKS = 1_000;
const rtt = (name: string) => `urn:qd:node:rtt:${name}`;

registerBlockComponents(editorBlockComponents);
const definitions = wireDefinitions.map(toNodeDefinition);
const tree = Array.from({ length: BLOCKS }, (_, i) => {
  const [block, group] = wireBlock("wiki", "page", `b${i}`, i, {
    nodes: [
      {
        type: rtt("paragraph"),
        attrs: { textAlign: null },
        children: [{ type: rtt("text"), text: `Block ${i} of the long page.` }],
      },
    ],
  });
  return toNode({ ...block, children: [group] });
});
const at = "2025-01-01T00:00:00Z";
const pages = Array.from({ length: 50 }, (_, i) => ({
  id: `w${i}`,
  projectId: "p",
  parentPageId: null,
  title: `Page ${i}`,
  position: i,
  createdAt: at,
  updatedAt: at,
}));

function client(): QueryClient {
  const queries = new QueryClient({
    defaultOptions: { queries: { staleTime: Infinity, retry: false } },
  });
  queries.setQueryData(queryKeys.nodes("page"), tree);
  queries.setQueryData(queryKeys.nodeDefinitions(), definitions);
  queries.setQueryData(queryKeys.wikiPages("p"), pages);
  for (const key of [
    queryKeys.meetings("p"),
    queryKeys.actors("p"),
    queryKeys.deadlines("p"),
    queryKeys.topics("p"),
    queryKeys.allTasks(),
  ])
    queries.setQueryData(key, []);
  return queries;
}

// The menu is drawn in its own layer beside the page; looking only there keeps the check out of
// the timing (a search of the whole page's DOM costs more than what is measured).
let page: HTMLElement;
const menuOpen = () =>
  Array.from(document.body.children).some(
    (child) =>
      child !== page &&
      child.querySelector('[aria-label="Slash commands"]') !== null,
  );
document.querySelector('[aria-label="Slash commands"]') !== null;

let editor: Editor;

beforeAll(() => {
  Range.prototype.getBoundingClientRect ??= () => new DOMRect();
  Range.prototype.getClientRects ??= () => [] as unknown as DOMRectList;
  ({ container: page } = render(
    <QueryClientProvider client={client()}>
      <NodeTree
        nodes={tree}
        definitions={definitions}
        contextId="page"
        contextType="wiki"
        projectId="p"
      />
    </QueryClientProvider>,
  ));
  editor = editorOf(`b${BLOCKS / 2}-g`)!;
  if (!editor) throw new Error("the middle block has no editor");
  act(
    () =>
      void editor.commands.setTextSelection(editor.state.doc.content.size - 1),
  );
  act(() => void editor.commands.insertContent("/"));
  if (!menuOpen()) throw new Error("typing a slash did not open the menu");
  act(() => void fireEvent.keyDown(editor.view.dom, { key: "Escape" }));
  act(
    () =>
      void editor.commands.deleteRange({
        from: editor.state.selection.from - 1,
        to: editor.state.selection.from,
      }),
  );
  if (menuOpen()) throw new Error("Escape did not close the menu");
}, 600_000);

afterAll(() => cleanup(), 600_000);

function typeAndTakeBack(char: string, check: () => void) {
  act(() => void editor.commands.insertContent(char));
  check();
  act(() => void editor.commands.insertContent(" "));
  if (menuOpen()) throw new Error("the blank did not close the menu");
  const end = editor.state.selection.from;
  act(() => void editor.commands.deleteRange({ from: end - 2, to: end }));
}

describe(`the slash menu in a page of ${BLOCKS.toLocaleString("en")} blocks`, () => {
  bench(
    "'/' opens the menu over the page, a blank closes it",
    () =>
      typeAndTakeBack("/", () => {
        if (!menuOpen()) throw new Error("the menu did not open");
      }),
    { iterations: 30, warmupIterations: 3 },
  );

  bench(
    "floor: a letter and a blank typed in the same block",
    () => typeAndTakeBack("x", () => {}),
    { iterations: 30, warmupIterations: 3 },
  );
});
