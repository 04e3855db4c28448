import { QueryClientProvider } from "@tanstack/react-query";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toNode, type NodeModel } from "./model";
import { NodeTree } from "./NodeTree";
import { wireBlock } from "./testing/fakeNodeCore";
import { treeClient } from "./testing/renderTree";

// What a long page's first frame holds: the commit made at once, before the background batches
// (transitions, which wait for a later task) add the rest.

const BLOCKS = 200;
const ROW = 30;

function longPage(): NodeModel[] {
  return Array.from({ length: BLOCKS }, (_, i) => {
    const [block, group] = wireBlock("wiki", "w", `b${i}`, i).map(toNode);
    return { ...block, children: [{ ...group, children: [] }] };
  });
}

const drawnRows = () => document.querySelectorAll("[data-click-unit]").length;

let container: HTMLDivElement;
let root: Root | null = null;
const act = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
let wasAct: boolean | undefined;

beforeEach(() => {
  // Rendered as the page renders, so that the background batches wait for a later task.
  wasAct = act.IS_REACT_ACT_ENVIRONMENT;
  act.IS_REACT_ACT_ENVIRONMENT = false;
  container = document.createElement("div");
  document.body.append(container);
});

afterEach(() => {
  flushSync(() => root?.unmount());
  root = null;
  container.remove();
  act.IS_REACT_ACT_ENVIRONMENT = wasAct;
  vi.restoreAllMocks();
});

/** Every element as tall as the rows inside it, from the window's top; or no layout at all. */
function layOut(laidOut: boolean): void {
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (
    this: HTMLElement,
  ) {
    const height = laidOut ? this.querySelectorAll("[data-click-unit]").length * ROW : 0;
    return new DOMRect(0, 0, laidOut ? 600 : 0, height);
  });
}

describe("a long page's first frame", () => {
  it.each([
    // The rows at once reach below the window's bottom, and no further than one step past it.
    ["a tall window", true, 1200, 40],
    ["a window the first rows fill", true, 500, 20],
    ["a list without layout", false, 1200, 20],
  ])("in %s holds the rows that fill it", async (_case, laidOut, windowHeight, rows) => {
    layOut(laidOut);
    vi.spyOn(window, "innerHeight", "get").mockReturnValue(windowHeight);
    const client = treeClient();
    const nodes = longPage();
    root = createRoot(container);
    flushSync(() =>
      root!.render(
        <QueryClientProvider client={client}>
          <NodeTree nodes={nodes} definitions={[]} contextId="w" contextType="wiki" projectId="p" />
        </QueryClientProvider>,
      ),
    );
    expect(drawnRows()).toBe(rows);
    // The rest follow in the background.
    await vi.waitFor(() => expect(drawnRows()).toBe(BLOCKS), { timeout: 20_000 });
  });
});
