// Converting and opening a block of 1,000 paragraphs: the stored rich text to the editor's
// document and back, and the block drawn in its tree with a live editor beside a bare editor
// opened on the same document (the floor: what the editor library itself costs). What is opened
// stays open until the group ends, so that only the opening is timed.
// Run by hand: bench/frontend/run

import { cleanup, render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { Editor } from "@tiptap/core";
import { afterAll, bench, describe } from "vitest";
import { queryKeys } from "../../frontend/src/frame/bridge";
import { registerBlockComponents } from "../../frontend/src/editor/blockRegistry";
import {
  NodeTree,
  editorBlockComponents,
  fromTipTap,
  toNode,
  toTipTap,
  toNodeDefinition,
} from "../../frontend/src/editor";
import { blockEditorExtensions } from "../../frontend/src/editor/richtext/extensions";
import {
  wireBlock,
  wireDefinitions,
} from "../../frontend/src/editor/testing/fakeNodeCore";

const COUNT = 1_000;
const rtt = (name: string) => `urn:qd:node:rtt:${name}`;

const paragraphs = Array.from({ length: COUNT }, (_, i) => ({
  type: rtt("paragraph"),
  attrs: { textAlign: null },
  children: [
    { type: rtt("text"), text: `Paragraph ${i} of the long page, with ` },
    { type: rtt("text"), text: "a bold part", marks: [{ type: "bold" }] },
    { type: rtt("text"), text: " and the rest of its sentence." },
  ],
}));
const document_ = toTipTap(paragraphs);

registerBlockComponents(editorBlockComponents);
const definitions = wireDefinitions.map(toNodeDefinition);
const [block, group] = wireBlock("wiki", "page", "b", 0, { nodes: paragraphs });
const tree = [toNode({ ...block, children: [group] })];

function client(): QueryClient {
  const queries = new QueryClient({
    defaultOptions: { queries: { staleTime: Infinity, retry: false } },
  });
  queries.setQueryData(queryKeys.nodes("page"), tree);
  queries.setQueryData(queryKeys.nodeDefinitions(), definitions);
  return queries;
}

afterAll(() => cleanup());

describe("conversion of 1,000 paragraphs", () => {
  const editor = new Editor({
    extensions: [...blockEditorExtensions()],
    content: document_,
  });
  const json = editor.getJSON();
  afterAll(() => editor.destroy());

  bench("stored rich text to the editor's document", () => {
    toTipTap(paragraphs);
  });

  bench("the editor's document to stored rich text", () => {
    fromTipTap(json);
  });
});

describe("opening a block of 1,000 paragraphs", () => {
  const opened: (() => void)[] = [];
  afterAll(() => opened.splice(0).forEach((close) => close()));

  bench(
    "the block in its tree: convert, check, open the editor and draw it",
    () => {
      const view = render(
        <QueryClientProvider client={client()}>
          <NodeTree
            nodes={tree}
            definitions={definitions}
            contextId="page"
            contextType="wiki"
            projectId="p"
          />
        </QueryClientProvider>,
      );
      opened.push(() => view.unmount());
    },
    { iterations: 10, warmupIterations: 2 },
  );

  bench(
    "floor: a bare editor opened on the converted document",
    () => {
      const holder = document.createElement("div");
      document.body.append(holder);
      const editor = new Editor({
        element: holder,
        extensions: [...blockEditorExtensions()],
        content: document_,
      });
      opened.push(() => {
        editor.destroy();
        holder.remove();
      });
    },
    { iterations: 10, warmupIterations: 2 },
  );
});
