import { act, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DragReach } from "./dragReach";
import { installFakeNodeCore, wireBlock } from "./testing/fakeNodeCore";
import { editorOf, renderTree } from "./testing/renderTree";

// The rows that joined the drag library's sortable list, by block id, as each was drawn.
const sortables = vi.hoisted(() => ({ drawn: [] as string[] }));
vi.mock("@dnd-kit/sortable", async (importOriginal) => {
  const sortable = await importOriginal<typeof import("@dnd-kit/sortable")>();
  return {
    ...sortable,
    useSortable: (args: Parameters<typeof sortable.useSortable>[0]) => {
      sortables.drawn.push(String(args.id));
      return sortable.useSortable(args);
    },
  };
});

// A stand-in for the page's intersection reports: every observed element is near the visible
// part of the page, except the rows of the blocks in `far`, until `report` says otherwise.
const far = new Set<string>();
type Entry = { target: Element; isIntersecting: boolean };
const observed = new Map<Element, (entries: Entry[]) => void>();
const blockOf = (element: Element) =>
  element.getAttribute("data-click-unit")?.replace(/^node:/, "") ?? null;
class FakeIntersectionObserver {
  constructor(private readonly callback: (entries: Entry[]) => void) {}
  observe(target: Element) {
    observed.set(target, this.callback);
    const block = blockOf(target);
    queueMicrotask(() =>
      this.callback([{ target, isIntersecting: block === null || !far.has(block) }]),
    );
  }
  unobserve(target: Element) {
    observed.delete(target);
  }
  disconnect() {}
}

/** Tells the rows of `blocks` whether they are near the visible part of the page now. */
function report(blocks: string[], near: boolean) {
  act(() => {
    for (const [target, callback] of observed) {
      const block = blockOf(target);
      if (block !== null && blocks.includes(block)) callback([{ target, isIntersecting: near }]);
    }
  });
}

const handleOf = (block: string) =>
  document.querySelector(`[data-click-unit="node:${block}"] > [data-drag-handle]`)!;
const attributesOf = (element: Element) =>
  Object.fromEntries([...element.attributes].map((a) => [a.name, a.value]));

describe("the rows a drag can reach", () => {
  const ids = ["b0", "b1", "b2", "b3", "b4", "b5"];
  beforeEach(() => {
    vi.stubGlobal("IntersectionObserver", FakeIntersectionObserver);
    far.clear();
    observed.clear();
  });
  afterEach(() => vi.unstubAllGlobals());

  async function pageWithFar(away: string[]) {
    for (const id of away) far.add(id);
    installFakeNodeCore(ids.flatMap((id, at) => wireBlock("wiki", "w", id, at, { nodes: [] })));
    renderTree({ contextId: "w", contextType: "wiki", projectId: "p" });
    await waitFor(() => expect(editorOf("b5-g")).toBeDefined());
    await act(() => new Promise((done) => setTimeout(done, 20)));
  }

  it("are the only members of the sortable list, joining and leaving as they come and go", async () => {
    await pageWithFar(["b2", "b3", "b4", "b5"]);
    expect(new Set(sortables.drawn)).toEqual(new Set(["b0", "b1"]));

    sortables.drawn = [];
    report(["b3"], true);
    await waitFor(() => expect(sortables.drawn).toContain("b3"));
    report(["b0"], false);
    sortables.drawn = [];
    report(["b1"], true);
    report(["b4"], true);
    await waitFor(() => expect(sortables.drawn).toContain("b4"));
    expect(sortables.drawn).not.toContain("b0");
  });

  it("draw the same handle within reach and out of it", async () => {
    await pageWithFar(["b1"]);
    const near = attributesOf(handleOf("b0"));
    const away = attributesOf(handleOf("b1"));
    expect(away).toEqual(near);
    expect(near["aria-roledescription"]).toBe("sortable");
    expect(document.getElementById(near["aria-describedby"])?.textContent).toContain(
      "Alt+Shift+Arrow",
    );
  });
});

describe("a drag's reach", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ["no drag goes on", [], ["a"]],
    ["a drag goes on", ["begin"], []],
    ["a drag has just ended", ["begin", "end"], []],
    ["a drag ended a while ago", ["begin", "end", "wait"], ["a"]],
    ["a drag was let go and another began", ["begin", "end", "begin", "wait"], []],
    ["it came back before the drop", ["begin", "stay", "end", "wait"], []],
  ])("lets a row that went out of reach leave when %s", (_name, steps, left) => {
    const reach = new DragReach();
    const gone: string[] = [];
    const leave = () => gone.push("a");
    const [before, after] = [steps.slice(0, 1), steps.slice(1)];
    for (const step of before) if (step === "begin") reach.begin();
    reach.leave(leave);
    for (const step of after) {
      if (step === "begin") reach.begin();
      if (step === "end") reach.end();
      if (step === "stay") reach.stay(leave);
      if (step === "wait") vi.advanceTimersByTime(1000);
    }
    expect(gone).toEqual(left);
  });
});
