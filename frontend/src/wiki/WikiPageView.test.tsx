import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { registerBlockComponents } from "../editor/blockRegistry";
import { editorBlockComponents } from "../editor/registry";
import { wireDefinitions } from "../editor/testing/fakeNodeCore";
import { drawBlocksStatically } from "../editor/testing/staticBlocks";
import { testClient, withClient } from "../tasks/testing/render";
import { WikiPage as WikiPageRecord } from "../frame/bridge";
import { toWikiPage } from "./model";
import { fakeWiki, wirePage, type FakeWiki } from "./testing/fakeWiki";
import { metaLine, WikiPageView } from "./WikiPageView";

let core: FakeWiki;
let areaWidth = 1200;
// The tops of heading elements by their text, where a test lays them out.
let headingTops: Record<string, number> = {};

// jsdom lays nothing out: the scrolling area reports the width a test gives it.
const realRect = HTMLElement.prototype.getBoundingClientRect;
beforeEach(() => {
  areaWidth = 1200;
  headingTops = {};
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (
    this: HTMLElement,
  ) {
    if (this.dataset.testid === "wiki-page-scroller")
      return {
        width: areaWidth,
        height: 700,
        top: 0,
        left: 0,
        right: areaWidth,
        bottom: 700,
        x: 0,
        y: 0,
        toJSON() {},
      } as DOMRect;
    const top = /^H[123]$/.test(this.tagName) ? headingTops[this.textContent ?? ""] : undefined;
    if (top !== undefined) return { top, height: 20, width: 600 } as DOMRect;
    return realRect.call(this);
  });
  useNavigation.setState({
    ...initialNavigationState(),
    selectedProjectId: "p1",
    selectedSection: "wiki",
  });
});
afterEach(() => vi.restoreAllMocks());

const HERE = { id: "p1", name: "Alpha" };
const page = wirePage("w1", { title: "Plan", updatedAt: "2025-03-01T09:00:00Z" });

function renderView() {
  const Wrapper = withClient(testClient());
  return render(
    <Wrapper>
      <WikiPageView page={toWikiPage(WikiPageRecord.fromWire(page))} />
    </Wrapper>,
  );
}

const text = (t: string) => ({ type: "urn:qd:node:rtt:text", text: t });
const heading = (level: number, words: string) => ({
  type: "urn:qd:node:rtt:heading",
  attrs: { level, textAlign: null },
  children: [text(words)],
});
function tree(...nodes: unknown[]) {
  const group = {
    id: "g1",
    type: "urn:qd:node:wiki-content-group",
    parentId: "b1",
    contextId: "w1",
    position: 0,
    content: { nodes },
    children: [],
  };
  return [
    {
      id: "b1",
      type: "urn:qd:node:wiki-block",
      parentId: null,
      contextId: "w1",
      position: 0,
      content: {},
      children: [group],
    },
  ];
}

const aside = () => screen.queryByTestId("wiki-page-aside");

describe("the side column", () => {
  it.each([
    [812, true],
    [811, false],
  ])("in an area %i px wide is shown: %s", async (width, shown) => {
    areaWidth = width;
    core = fakeWiki([page]);
    core.backlinks.w1 = [{ kind: "page", id: "w2", title: "Roadmap", project: HERE }];
    renderView();
    await waitFor(() => expect(core.sent("find_wiki_backlinks")).toHaveLength(1));
    await screen.findByTestId("wiki-page-meta");
    await waitFor(() => expect(aside() !== null).toBe(shown));
    if (shown) expect(within(aside()!).getByRole("button", { name: "Roadmap" })).toBeTruthy();
  });

  it("lists what links here in kind order, and opens a source", async () => {
    const user = userEvent.setup();
    core = fakeWiki([page]);
    core.backlinks.w1 = [
      { kind: "home", project: HERE },
      { kind: "task", id: "k1", title: "Call", project: { state: "none" } },
      { kind: "page", id: "w3", title: "Zeta", project: HERE },
      { kind: "page", id: "w2", title: "Alpha notes", project: { id: "p2", name: "Beta" } },
    ];
    renderView();
    const list = await screen.findByRole("region", { name: "Linked from" });
    const buttons = within(list).getAllByRole("button");
    expect(buttons.map((b) => b.textContent)).toEqual([
      "Alpha notes \u00b7 Beta",
      "Zeta",
      "Call \u00b7 No project",
      "Home",
    ]);
    await user.click(buttons[0]);
    expect(useNavigation.getState()).toMatchObject({
      selectedProjectId: "p2",
      selectedSection: "wiki",
      selectedPageId: "w2",
    });
  });

  it("says when the sources cannot be read, and is left out with no outline and no sources", async () => {
    core = fakeWiki([page]);
    core.backlinks.w1 = () => {
      throw "disk on fire";
    };
    const { unmount } = renderView();
    expect(await screen.findByText("Couldn\u2019t read what links here")).toBeTruthy();
    unmount();

    core = fakeWiki([page]);
    core.trees.w1 = tree(heading(4, "Deep"));
    renderView();
    await waitFor(() => expect(core.sent("find_wiki_backlinks")).toHaveLength(1));
    await screen.findByTestId("wiki-page-meta");
    expect(aside()).toBeNull();
  });
});

describe("the outline", () => {
  it("indents headings by level below the smallest one", async () => {
    core = fakeWiki([page]);
    core.trees.w1 = tree(heading(2, "Costs"), heading(3, "Travel"), heading(5, "Skip"));
    renderView();
    const outline = await screen.findByRole("navigation", { name: "On this page" });
    const entries = within(outline).getAllByRole("button");
    expect(entries.map((e) => [e.textContent, e.style.paddingLeft])).toEqual([
      ["Costs", "12px"],
      ["Travel", "24px"],
    ]);
    expect(entries[0].getAttribute("aria-current")).toBe("location");
    expect(within(outline).getAllByTestId("outline-current-bar")).toHaveLength(1);
  });

  it("finds the headings of blocks drawn without an editor, for the highlight and a click", async () => {
    const undo = drawBlocksStatically();
    // Scrolled down: "Costs" has passed above the reading line, "Travel" sits just on it.
    headingTops = { Costs: -300, Travel: 10 };
    core = fakeWiki([page]);
    core.trees.w1 = tree(heading(2, "Costs"), heading(3, "Travel"));
    core.shell.answer("get_node_definitions", () => wireDefinitions);
    registerBlockComponents(editorBlockComponents);
    renderView();
    const outline = await screen.findByRole("navigation", { name: "On this page" });
    await waitFor(() => expect(document.querySelector(".rich-static h3")).not.toBeNull());
    expect(document.querySelector(".ProseMirror")).toBeNull();
    const scroller = screen.getByTestId("wiki-page-scroller");
    const scrollTo = vi.fn();
    scroller.scrollTo = scrollTo;
    fireEvent.scroll(scroller);
    const travel = within(outline).getByRole("button", { name: "Travel" });
    await waitFor(() => expect(travel.getAttribute("aria-current")).toBe("location"));
    fireEvent.click(within(outline).getByRole("button", { name: "Costs" }));
    expect(scrollTo).toHaveBeenCalledWith(expect.objectContaining({ top: -300 }));
    undo();
  });

  it("indents a lone level-3 heading by one step", async () => {
    core = fakeWiki([page]);
    core.trees.w1 = tree(heading(3, "Only"));
    renderView();
    const outline = await screen.findByRole("navigation", { name: "On this page" });
    expect(within(outline).getByRole("button").style.paddingLeft).toBe("12px");
  });
});

describe("the meta line", () => {
  const now = new Date(2025, 2, 10, 15, 0);
  const ago = (minutes: number) => new Date(now.getTime() - minutes * 60_000).toISOString();
  it.each([
    [ago(90), 0, "Updated 1 h ago \u00b7 1 min read"],
    [ago(0.5), 201, "Updated just now \u00b7 2 min read"],
    ["", 200, "1 min read"],
    ["not a date", 0, "1 min read"],
    [ago(90), null, "Updated 1 h ago"],
    ["", null, null],
  ])("changed %s with %s words reads %s", (updatedAt, words, line) => {
    expect(metaLine(updatedAt, words, now)).toBe(line);
  });

  it("shows only the change while the blocks cannot be read", async () => {
    core = fakeWiki([page]);
    core.shell.answer("get_node_tree", () => {
      throw "no";
    });
    renderView();
    const meta = await screen.findByTestId("wiki-page-meta");
    expect(meta.textContent).toMatch(/^Updated /);
    expect(meta.textContent).not.toContain("read");
  });
});

describe("the title", () => {
  it("renames on Enter, sends nothing for an unchanged or empty title, and gives up on Escape", async () => {
    const user = userEvent.setup();
    core = fakeWiki([page]);
    renderView();
    await user.click(screen.getByRole("heading", { level: 1, name: "Plan" }));
    const input = screen.getByRole("textbox", { name: "Page title" });
    expect(document.activeElement).toBe(input);
    await user.keyboard("{Enter}");
    await user.click(screen.getByRole("heading", { level: 1 }));
    await user.clear(screen.getByRole("textbox", { name: "Page title" }));
    await user.keyboard("   {Enter}");
    await user.click(screen.getByRole("heading", { level: 1 }));
    await user.keyboard(" more{Escape}");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Plan");
    expect(core.sent("rename_wiki_page")).toEqual([]);
    await user.click(screen.getByRole("heading", { level: 1 }));
    await user.clear(screen.getByRole("textbox", { name: "Page title" }));
    await user.keyboard("Roadmap");
    fireEvent.blur(screen.getByRole("textbox", { name: "Page title" }));
    await waitFor(() =>
      expect(core.sent("rename_wiki_page")).toEqual([{ id: "w1", title: "Roadmap" }]),
    );
  });
});
