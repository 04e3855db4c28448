import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import { useHeaderSearch } from "../frame/main/headerSlots";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { testClient, withClient } from "../tasks/testing/render";
import { useWikiColumn } from "./columnStore";
import { fakeWiki, wirePage, type FakeWiki, type WirePage } from "./testing/fakeWiki";
import { WikiSection } from "./WikiSection";

let core: FakeWiki;

function renderSection(pages: WirePage[], selectedPageId: string | null = null) {
  core = fakeWiki(pages);
  useNavigation.setState({
    ...initialNavigationState(),
    selectedProjectId: "p1",
    selectedSection: "wiki",
    selectedPageId,
    sectionPages: { wiki: selectedPageId },
  });
  const Wrapper = withClient(testClient());
  return render(
    <Wrapper>
      <WikiSection projectId="p1" />
    </Wrapper>,
  );
}

const column = () => screen.getByRole("navigation", { name: "Pages" });
const item = (title: string) => within(column()).getByRole("treeitem", { name: title });
const pageButton = (title: string) =>
  within(item(title))
    .getAllByRole("button")
    .find((b) => b.textContent === title)!;
/** The titles of the tree as drawn, indented by depth. */
const treeText = () =>
  within(column())
    .queryAllByRole("treeitem")
    .map((li) => {
      let depth = 0;
      for (let up = li.parentElement; up && up !== column(); up = up.parentElement)
        if (up.getAttribute("role") === "treeitem") depth += 1;
      return `${"  ".repeat(depth)}${li.getAttribute("aria-label")}`;
    });

beforeEach(() => {
  useHeaderSearch.getState().disable();
  useWikiColumn.setState({ open: true });
});

describe("the page tree", () => {
  const plan = wirePage("plan", { title: "Plan", position: 0 });
  const later = wirePage("later", { title: "Later", position: 1 });

  it("shows the prompt and the head row alone when there are no pages", async () => {
    renderSection([]);
    expect(await screen.findByText("Pick a page or make one")).toBeTruthy();
    expect(within(column()).queryAllByRole("treeitem")).toEqual([]);
    expect(within(column()).getByRole("button", { name: "New page" })).toBeTruthy();
  });

  it("creates a page under a parent, last among its siblings, and opens it", async () => {
    const user = userEvent.setup();
    renderSection([plan, later, wirePage("old", { title: "Old", parentPageId: "plan" })]);
    await screen.findByText("Pick a page or make one");
    await user.click(within(item("Plan")).getByRole("button", { name: "Add a page under Plan" }));
    const input = within(column()).getByRole("textbox", { name: "Child page title…" });
    expect(document.activeElement).toBe(input);
    await user.type(input, "  Budget {Enter}");
    await waitFor(() => expect(treeText()).toEqual(["Plan", "  Old", "  Budget", "Later"]));
    expect(core.sent("create_wiki_page")).toEqual([
      { projectId: "p1", parentPageId: "plan", title: "Budget" },
    ]);
    expect(pageButton("Budget").getAttribute("aria-current")).toBe("page");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Budget");
  });

  it("adds a child under a collapsed page to its hidden children", async () => {
    const user = userEvent.setup();
    renderSection([plan, wirePage("old", { title: "Old", parentPageId: "plan" })]);
    await user.click(await screen.findByRole("button", { name: "Collapse Plan" }));
    await waitFor(() => expect(treeText()).toEqual(["Plan"]));
    await user.click(within(item("Plan")).getByRole("button", { name: "Add a page under Plan" }));
    await user.type(screen.getByRole("textbox", { name: "Child page title…" }), "New{Enter}");
    await waitFor(() => expect(core.sent("create_wiki_page")).toHaveLength(1));
    expect(treeText()).toEqual(["Plan"]);
    await user.click(screen.getByRole("button", { name: "Expand Plan" }));
    expect(treeText()).toEqual(["Plan", "  Old", "  New"]);
  });

  it("adds a top-level page from the column's head, and cancels on Escape or an empty title", async () => {
    const user = userEvent.setup();
    renderSection([plan]);
    await screen.findByText("Plan");
    await user.click(screen.getByRole("button", { name: "New page" }));
    await user.type(screen.getByRole("textbox", { name: "Page title…" }), "Draft{Escape}");
    expect(screen.queryByRole("textbox")).toBeNull();
    await user.click(screen.getByRole("button", { name: "New page" }));
    await user.type(screen.getByRole("textbox", { name: "Page title…" }), "   {Enter}");
    expect(screen.queryByRole("textbox")).toBeNull();
    await user.click(screen.getByRole("button", { name: "New page" }));
    await user.type(screen.getByRole("textbox", { name: "Page title…" }), "Notes");
    await user.click(document.body);
    await waitFor(() => expect(treeText()).toEqual(["Plan", "Notes"]));
    expect(core.sent("create_wiki_page")).toEqual([
      { projectId: "p1", parentPageId: "", title: "Notes" },
    ]);
    expect(useNavigation.getState().createRequest).toBeNull();
  });

  it("renames in place on a double click, sending even an unchanged title but never a blank one", async () => {
    const user = userEvent.setup();
    renderSection([plan]);
    await user.dblClick(await screen.findByText("Plan"));
    const input = screen.getByRole("textbox", { name: "Page title…" }) as HTMLInputElement;
    expect(input.value).toBe("Plan");
    await user.keyboard("{Enter}");
    await waitFor(() =>
      expect(core.sent("rename_wiki_page")).toEqual([{ id: "plan", title: "Plan" }]),
    );

    await user.dblClick(pageButton("Plan"));
    await user.clear(screen.getByRole("textbox", { name: "Page title…" }));
    await user.keyboard("   {Enter}");
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(core.sent("rename_wiki_page")).toHaveLength(1);

    await user.dblClick(pageButton("Plan"));
    await user.clear(screen.getByRole("textbox", { name: "Page title…" }));
    await user.keyboard("  Roadmap {Enter}");
    await waitFor(() => expect(treeText()).toEqual(["Roadmap"]));
    expect(core.sent("rename_wiki_page").at(-1)).toEqual({ id: "plan", title: "Roadmap" });
  });

  it("renames from the row's context menu, the field taking the focus", async () => {
    const user = userEvent.setup();
    renderSection([plan]);
    fireEvent.contextMenu(await screen.findByText("Plan"));
    await user.click(await screen.findByRole("menuitem", { name: "Rename" }));
    const input = await screen.findByRole("textbox", { name: "Page title…" });
    await waitFor(() => expect(document.activeElement).toBe(input));
  });

  it("deletes a page with everything below it at once, and lets go of the selected page", async () => {
    const user = userEvent.setup();
    renderSection(
      [
        plan,
        later,
        wirePage("budget", { title: "Budget", parentPageId: "plan" }),
        wirePage("costs", { title: "Costs", parentPageId: "budget" }),
      ],
      "costs",
    );
    await screen.findByRole("heading", { level: 1, name: "Costs" });
    const lists = core.sent("list_wiki_pages").length;

    await user.click(within(item("Costs")).getByRole("button", { name: "Delete Costs" }));
    expect(screen.getByRole("dialog", { name: "Delete Costs?" }).textContent).toContain(
      'Delete "Costs"?',
    );
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();

    await user.click(within(item("Plan")).getByRole("button", { name: "Delete Plan" }));
    const dialog = screen.getByRole("dialog", { name: "Delete Plan?" });
    expect(dialog.textContent).toContain('Delete "Plan" and all its children?');
    await user.click(within(dialog).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(treeText()).toEqual(["Later"]));
    expect(core.sent("delete_wiki_page")).toEqual([{ id: "plan" }]);
    expect(core.sent("list_wiki_pages")).toHaveLength(lists);
    expect(screen.getByText("Pick a page or make one")).toBeTruthy();
    const nav = useNavigation.getState();
    expect([nav.selectedPageId, nav.sectionPages.wiki ?? null]).toEqual([null, null]);
  });

  it("hands the focus to the row that takes a deleted page's place, the row above, then the tree", async () => {
    const user = userEvent.setup();
    renderSection(
      [
        plan,
        wirePage("budget", { title: "Budget", parentPageId: "plan" }),
        later,
        wirePage("notes", { title: "Notes" }),
      ],
      "notes",
    );
    await screen.findByRole("heading", { level: 1, name: "Notes" });
    const titleOf = (name: string) =>
      within(item(name)).getAllByRole("button", { name })[0] as HTMLElement;
    const remove = async (name: string) => {
      await user.click(within(item(name)).getByRole("button", { name: `Delete ${name}` }));
      const dialog = screen.getByRole("dialog", { name: `Delete ${name}?` });
      await user.click(within(dialog).getByRole("button", { name: "Delete" }));
      await waitFor(() => expect(treeText()).not.toContain(name));
    };
    await remove("Plan");
    await waitFor(() => expect(document.activeElement).toBe(titleOf("Later")));
    await remove("Notes");
    await waitFor(() => expect(document.activeElement).toBe(titleOf("Later")));
    await remove("Later");
    await waitFor(() =>
      expect(document.activeElement).toBe(screen.getByRole("tree", { name: "Pages" })),
    );
  });

  it("says so when the pages cannot be read, and still takes a new page", async () => {
    const user = userEvent.setup();
    core = fakeWiki([]);
    core.shell.answer("list_wiki_pages", () => {
      throw "disk on fire";
    });
    const Wrapper = withClient(testClient());
    useNavigation.setState({
      ...initialNavigationState(),
      selectedProjectId: "p1",
      selectedSection: "wiki",
    });
    render(
      <Wrapper>
        <WikiSection projectId="p1" />
      </Wrapper>,
    );
    expect(await within(column()).findByText("Couldn't load pages")).toBeTruthy();
    expect(screen.queryByText("Pick a page or make one")).toBeNull();
    await user.click(screen.getByRole("button", { name: "New page" }));
    await user.type(screen.getByRole("textbox", { name: "Page title…" }), "First{Enter}");
    await waitFor(() => expect(core.sent("create_wiki_page")).toHaveLength(1));
  });
});

// A large wiki draws only the rows near the column's view; what a row holds (collapsed, the focus)
// outlasts its being scrolled out of the drawn part.
describe("the page tree of a large wiki", () => {
  const many = [
    ...Array.from({ length: 600 }, (_, i) =>
      wirePage(`p${i}`, { title: `Page ${i}`, position: i }),
    ),
    wirePage("child", { title: "Child of 3", parentPageId: "p3" }),
  ];
  const scroller = () => column().querySelector("[id]")!;
  const scrollTo = (top: number) => {
    scroller().scrollTop = top;
    fireEvent.scroll(scroller());
  };
  // The drawn rows and their stand-ins, in rows.
  const treeRows = () => {
    const tree = within(column()).getByRole("tree");
    let rows = tree.querySelectorAll('[role="treeitem"]').length;
    for (const gap of tree.querySelectorAll<HTMLElement>('li[role="none"]'))
      rows += parseFloat(gap.style.height) / 32;
    return rows;
  };

  it("draws the rows near the view, keeps a collapsed row collapsed and the focused row drawn", async () => {
    renderSection(many);
    await screen.findByText("Page 0");
    const labelled = (label: string) =>
      column().querySelector<HTMLElement>(`button[aria-label="${label}"]`);
    const title = (text: string) =>
      [...column().querySelectorAll("[data-wiki-page] button span")].find(
        (span) => span.textContent === text,
      );
    expect(column().querySelectorAll('[role="treeitem"]').length).toBeLessThan(200);
    // The stand-ins keep the tree as tall as all its rows.
    expect(treeRows()).toBe(601);
    fireEvent.click(labelled("Collapse Page 3")!);
    await waitFor(() => expect(title("Child of 3")).toBeUndefined());
    const held = title("Page 5")!.closest("button")!;
    held.focus();
    scrollTo(590 * 32);
    await waitFor(() => expect(title("Page 599")).toBeDefined());
    expect(title("Page 40")).toBeUndefined();
    expect(document.activeElement).toBe(held);
    expect(labelled("Expand Page 3")).toBeNull();
    scrollTo(0);
    await waitFor(() => expect(labelled("Expand Page 3")).not.toBeNull());
    expect(title("Child of 3")).toBeUndefined();
  });
});

describe("the page column", () => {
  it("hides and shows, remembering the choice and moving the focus to the other button", async () => {
    const user = userEvent.setup();
    renderSection([wirePage("plan", { title: "Plan" })]);
    await user.click(await screen.findByRole("button", { name: "Hide pages" }));
    const show = screen.getByRole("button", { name: "Show pages" });
    expect([show.getAttribute("aria-expanded"), document.activeElement]).toEqual(["false", show]);
    expect(screen.queryByRole("navigation", { name: "Pages" })).toBeNull();
    expect(JSON.parse(localStorage.getItem("qd-wiki-column")!)).toEqual({
      state: { open: false },
      version: 1,
    });
    await user.click(show);
    const hide = screen.getByRole("button", { name: "Hide pages" });
    expect([hide.getAttribute("aria-expanded"), document.activeElement]).toEqual(["true", hide]);
    expect(JSON.parse(localStorage.getItem("qd-wiki-column")!).state.open).toBe(true);
  });

  it("opens for a create request even while hidden", async () => {
    renderSection([]);
    act(() => useWikiColumn.setState({ open: false }));
    expect(screen.queryByRole("navigation", { name: "Pages" })).toBeNull();
    act(() => useNavigation.getState().startCreate("wiki"));
    expect(await screen.findByRole("textbox", { name: "Page title…" })).toBeTruthy();
  });
});

describe("the search", () => {
  const text = (t: string) => ({ type: "urn:qd:node:rtt:text", text: t });
  const body = (words: string) => ({
    id: "g",
    type: "urn:qd:node:wiki-content-group",
    contextId: "x",
    contextType: "wiki",
    position: 0,
    createdAt: "",
    updatedAt: "",
    content: {
      nodes: [
        { type: "urn:qd:node:rtt:paragraph", attrs: { textAlign: null }, children: [text(words)] },
      ],
    },
  });

  it("lists the matching pages in list order with their snippets, then opens one and ends the search", async () => {
    const user = userEvent.setup();
    const long = `${"x".repeat(50)} the budget plan is ready ${"y".repeat(80)}`;
    renderSection([
      wirePage("a", { title: "Roadmap", position: 0, nodes: [body(long)] }),
      wirePage("b", { title: "Plan B", position: 1, parentPageId: "a" }),
      wirePage("c", { title: "Other", position: 2, nodes: [body("nothing")] }),
    ]);
    await screen.findByText("Roadmap");
    act(() => {
      useHeaderSearch.getState().setQuery("  PLAN ");
    });
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Searching…");
    await waitFor(() =>
      expect(screen.getByRole("heading", { level: 2 }).textContent).toBe('2 results for "PLAN"'),
    );
    const results = within(screen.getByRole("region", { name: "Search results" })).getAllByRole(
      "button",
    );
    expect(results.map((r) => r.textContent)).toEqual([
      `Roadmap…${"x".repeat(28)} the budget plan is ready ${"y".repeat(50)}…`,
      "Plan BRoadmap",
    ]);
    await user.click(results[1]);
    expect(useNavigation.getState().selectedPageId).toBe("b");
    expect(useHeaderSearch.getState().query).toBe("");
    expect(await screen.findByRole("heading", { level: 1, name: "Plan B" })).toBeTruthy();
  });

  it("reads the pages with their blocks once a query is typed, and then only searches on each key", async () => {
    renderSection([
      wirePage("a", { title: "Roadmap", position: 0, nodes: [body("the budget plan")] }),
      wirePage("b", { title: "Budget", position: 1 }),
    ]);
    await screen.findByText("Roadmap");
    expect(core.sent("list_wiki_pages_with_nodes")).toEqual([]);
    act(() => useHeaderSearch.getState().toggle());
    expect(core.sent("list_wiki_pages_with_nodes")).toEqual([]);
    act(() => useHeaderSearch.getState().setQuery("b"));
    await waitFor(() => expect(core.sent("list_wiki_pages_with_nodes")).toHaveLength(1));
    const heading = () => screen.getByRole("heading", { level: 2 }).textContent;
    await waitFor(() => expect(heading()).toBe('2 results for "b"'));
    for (const [typed, found] of [
      ["bu", '2 results for "bu"'],
      ["bud plan", '0 results for "bud plan"'],
      ["Road", '1 result for "Road"'],
    ]) {
      act(() => useHeaderSearch.getState().setQuery(typed));
      expect(heading()).toBe(found);
    }
    expect(core.sent("list_wiki_pages_with_nodes")).toHaveLength(1);
  });

  it("draws only the results near the view of a search that finds many pages, at the height of all", async () => {
    const user = userEvent.setup();
    renderSection(
      Array.from({ length: 600 }, (_, i) => wirePage(`p${i}`, { title: `Page ${i}`, position: i })),
    );
    await screen.findByText("Page 0");
    act(() => useHeaderSearch.getState().setQuery("page"));
    await screen.findByRole("heading", { level: 2, name: '600 results for "page"' });
    const results = screen.getByRole("region", { name: "Search results" });
    const list = results.querySelector("ul")!;
    const drawn = () => within(results).getAllByRole("button");
    expect(drawn().length).toBeLessThan(200);
    // The room above and below the drawn results is that of the results not drawn.
    const height = (count: number) => count * 36 + (count - 1) * 4;
    const room = () => parseFloat(list.style.paddingTop) + parseFloat(list.style.paddingBottom);
    expect(room() + height(drawn().length)).toBe(height(600));

    results.scrollTop = 500 * 40;
    fireEvent.scroll(results);
    await waitFor(() => expect(within(results).queryByText("Page 500")).not.toBeNull());
    expect(within(results).queryByText("Page 0")).toBeNull();
    expect(room() + height(drawn().length)).toBe(height(600));
    await user.click(within(results).getByText("Page 500"));
    expect(useNavigation.getState().selectedPageId).toBe("p500");
  });

  it("says when nothing matches", async () => {
    renderSection([wirePage("a", { title: "Roadmap" })]);
    await screen.findByText("Roadmap");
    act(() => useHeaderSearch.getState().setQuery("zzz"));
    expect(await screen.findByText("No pages match")).toBeTruthy();
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe('0 results for "zzz"');
  });
});
