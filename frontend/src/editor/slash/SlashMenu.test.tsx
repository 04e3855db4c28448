import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeNodeCore, wireBlock, type FakeNodeCore } from "../testing/fakeNodeCore";
import { editorOf, renderTree } from "../testing/renderTree";
import { typeDate } from "../../controls/testing/dateField";

const PAGE = "page-1";
const wiki = { contextId: PAGE, contextType: "wiki", projectId: "p1" };
const page = (id: string, title: string) => ({
  id,
  projectId: "p1",
  parentPageId: "",
  title,
  position: 0,
  createdAt: "2025-01-01T00:00:00Z",
  updatedAt: "2025-01-01T00:00:00Z",
});

let core: FakeNodeCore;

async function editorReady(groupId = "a-g") {
  await waitFor(() => expect(editorOf(groupId)).toBeDefined());
  return editorOf(groupId)!;
}

/** Types one character at a time, as the keyboard does. */
function type(text: string, groupId = "a-g") {
  const editor = editorOf(groupId)!;
  for (const char of text) act(() => void editor.chain().focus().insertContent(char).run());
}

function press(key: string, groupId = "a-g") {
  act(() => void fireEvent.keyDown(editorOf(groupId)!.view.dom, { key }));
}

const menu = () => screen.queryByRole("dialog", { name: "Slash commands" });
const commandLabels = () =>
  within(screen.getByRole("listbox", { name: "Commands" }))
    .getAllByRole("option")
    .map((option) => option.getAttribute("data-command"));
const highlighted = () =>
  screen
    .getAllByRole("option")
    .find((option) => option.getAttribute("aria-selected") === "true")
    ?.textContent?.trim();
const nodesOf = (groupId = "a-g") =>
  (editorOf(groupId)!.getJSON().content ?? []).flatMap((block) => [
    block.type,
    ...(block.content ?? []).map((inner) => inner.type),
  ]);

function choose(name: RegExp | string) {
  fireEvent.click(screen.getByRole("option", { name }));
}

// jsdom lays nothing out: ranges answer empty boxes, which is all the caret's place needs here.
beforeAll(() => {
  Range.prototype.getBoundingClientRect ??= () => new DOMRect();
  Range.prototype.getClientRects ??= () => [] as unknown as DOMRectList;
});

beforeEach(() => {
  core = installFakeNodeCore([
    ...wireBlock("wiki", PAGE, "a", 0),
    ...wireBlock("wiki", PAGE, "b", 1),
  ]);
  Object.assign(core.records, {
    list_wiki_pages: [page(PAGE, "This Page"), page("w2", "Roadmap")],
    list_meetings: [],
    list_actors: [],
    list_deadlines: [],
    list_topics: [],
  });
});

describe("opening the slash menu in a block", () => {
  it("offers all twelve commands in an empty block and eleven, without Panel, after text", async () => {
    renderTree(wiki);
    await editorReady();
    type("/");
    expect(menu()).not.toBeNull();
    expect(commandLabels()).toHaveLength(12);
    press("Escape");
    expect(menu()).toBeNull();

    await editorReady("b-g");
    type("Ship it /", "b-g");
    expect(commandLabels()).toHaveLength(11);
    expect(commandLabels()).not.toContain("panel");
  });

  it("narrows by the typed filter and closes on a blank or a caret before the slash", async () => {
    renderTree(wiki);
    const editor = await editorReady();
    type("/pa");
    expect(commandLabels()).toEqual(["wiki", "panel"]);
    type("n");
    expect(commandLabels()).toEqual(["panel"]);
    type(" ");
    expect(menu()).toBeNull();

    act(() => void editor.commands.setContent("<p>x</p>"));
    type("/ta");
    expect(commandLabels()).toEqual(["task"]);
    act(() => void editor.commands.setTextSelection(1));
    expect(menu()).toBeNull();
  });

  it("moves over three columns and from the seventh command into the list, and back up", async () => {
    renderTree(wiki);
    await editorReady();
    type("/");
    expect(highlighted()).toMatch(/^Meeting/);
    press("ArrowDown");
    press("ArrowDown");
    expect(highlighted()).toMatch(/^Reminder/); // the seventh
    press("ArrowDown");
    expect(highlighted()).toMatch(/^Panel/); // the tenth, in the last row
    press("ArrowRight");
    press("ArrowRight");
    expect(highlighted()).toMatch(/^Checklist/);
    press("Home");
    expect(highlighted()).toMatch(/^Panel/);

    // With Page expanded, ArrowDown from the last row reaches its list; the search field
    // passes the arrows to the menu.
    choose(/^Page/);
    const search = await screen.findByPlaceholderText("Search pages\u2026");
    const down = () => act(() => void fireEvent.keyDown(search, { key: "ArrowDown" }));
    down();
    down();
    down();
    expect(highlighted()).toMatch(/^Panel/);
    down();
    expect(highlighted()).toBe("Create new page");
    act(() => void fireEvent.keyDown(search, { key: "ArrowUp" }));
    expect(highlighted()).toMatch(/^Checklist/);
  });
});

describe("the search field of an expanded command", () => {
  const searchField = () => screen.getByPlaceholderText("Search pages\u2026");
  const key = (target: Element, name: string) =>
    act(() => void fireEvent.keyDown(target, { key: name }));
  const inEditor = () => editorOf("a-g")!.view.dom.contains(document.activeElement);

  it("takes the focus without saving the slash text, and Enter takes the first page found", async () => {
    renderTree(wiki);
    await editorReady();
    act(() => void editorOf("a-g")!.view.focus());
    type("/pag");
    press("Enter");
    expect(document.activeElement).toBe(searchField());
    expect(JSON.stringify(core.sent("update_node_content"))).not.toContain("/pag");
    await waitFor(() => expect(screen.getByRole("option", { name: "Roadmap" })).toBeTruthy());
    act(() => void fireEvent.change(searchField(), { target: { value: "road" } }));
    expect(highlighted()).toBe("Roadmap");
    key(searchField(), "Enter");
    expect(menu()).toBeNull();
    expect(editorOf("a-g")!.getJSON().content![0].content).toEqual([
      { type: "wikiMention", attrs: { id: "w2", title: "Roadmap" } },
    ]);
  });

  it("collapses on Escape and gives the focus back to the text, whose next Escape closes the menu", async () => {
    renderTree(wiki);
    await editorReady();
    act(() => void editorOf("a-g")!.view.focus());
    type("/pag");
    press("Enter");
    act(() => void fireEvent.change(searchField(), { target: { value: "zz" } }));
    expect(highlighted()).toBe("Create new page");
    key(searchField(), "Escape");
    expect(screen.queryByPlaceholderText("Search pages\u2026")).toBeNull();
    expect(menu()).not.toBeNull();
    expect(inEditor()).toBe(true);
    press("Escape");
    expect(menu()).toBeNull();
    expect(inEditor()).toBe(true);
  });
});

describe("choosing from the slash menu", () => {
  it("lists the project's pages without the page being edited, and mentions the one chosen", async () => {
    renderTree(wiki);
    await editorReady();
    type("Look at /");
    choose(/^Page/);
    const results = await screen.findByRole("listbox", { name: "Results" });
    await waitFor(() => expect(within(results).getAllByRole("option")).toHaveLength(2));
    expect(within(results).queryByText("This Page")).toBeNull();
    choose("Roadmap");
    expect(menu()).toBeNull();
    const paragraph = editorOf("a-g")!.getJSON().content![0];
    expect(paragraph.content).toEqual([
      { type: "text", text: "Look at " },
      { type: "wikiMention", attrs: { id: "w2", title: "Roadmap" } },
    ]);
  });

  it("creates a top-level page 'New Page' and inserts its mention", async () => {
    core.on("create_wiki_page", (args) => page("w9", args.title as string));
    renderTree(wiki);
    await editorReady();
    type("/");
    choose(/^Page/);
    choose("Create new page");
    await waitFor(() =>
      expect(editorOf("a-g")!.getJSON().content![0].content).toEqual([
        { type: "wikiMention", attrs: { id: "w9", title: "New Page" } },
      ]),
    );
    expect(core.sent("create_wiki_page")).toEqual([
      { projectId: "p1", parentPageId: "", title: "New Page" },
    ]);
  });

  it("inserts nothing when the page cannot be made", async () => {
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    core.refuse("create_wiki_page", "disk full");
    renderTree(wiki);
    await editorReady();
    type("/");
    choose(/^Page/);
    choose("Create new page");
    await waitFor(() => expect(core.sent("create_wiki_page")).toHaveLength(1));
    await act(async () => {});
    expect(menu()).toBeNull();
    expect(nodesOf()).toEqual(["paragraph", "text"]);
    quiet.mockRestore();
  });

  it.each([
    ["a cancelled file dialog", null, ["paragraph", "text"]],
    [
      "an uploaded file",
      {
        id: "att1",
        projectId: "p1",
        filename: "plan.png",
        mimeType: "image/png",
        size: 10,
        sha256: "x",
        createdAt: "2025-01-01T00:00:00Z",
      },
      ["paragraph", "attachmentEmbed"],
    ],
  ])("File with %s", async (_label, answer, expected) => {
    core.records.pick_and_upload_attachment = answer;
    renderTree(wiki);
    await editorReady();
    type("/fi");
    choose(/^File/);
    await waitFor(() =>
      expect(core.sent("pick_and_upload_attachment")).toEqual([{ projectId: "p1" }]),
    );
    await act(async () => {});
    expect(nodesOf()).toEqual(expected);
  });

  it("links the picked markdown file in place of the slash, and logs a failed pick", async () => {
    core.records.pick_markdown_file = "/home/u/notes/plan.md";
    core.records.read_markdown_file = "# Plan";
    renderTree(wiki);
    await editorReady();
    type("/mark");
    choose(/^Markdown/);
    await waitFor(() => expect(nodesOf()).toContain("markdownFile"));
    const stored = editorOf("a-g")!
      .getJSON()
      .content!.find((block) => block.type === "markdownFile");
    expect(stored?.attrs).toEqual({ path: "/home/u/notes/plan.md", height: "full" });
    expect(await screen.findByRole("heading", { name: "Plan" })).toBeDefined();

    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    core.refuse("pick_markdown_file", "no dialog");
    await editorReady("b-g");
    type("/mark", "b-g");
    choose(/^Markdown/);
    await waitFor(() =>
      expect(logged).toHaveBeenCalledWith("linking a markdown file failed", "no dialog"),
    );
    expect(nodesOf("b-g")).toEqual(["paragraph", "text"]);
    logged.mockRestore();
  });

  it.each([
    ["an empty block", "", ["markdownFile", "paragraph", "text"]],
    [
      "a block with text before the slash",
      "Intro ",
      ["paragraph", "text", "markdownFile", "paragraph", "text"],
    ],
  ])(
    "in %s, leaves the caret after the linked file, where the next keys type",
    async (_case, before, expected) => {
      core.records.pick_markdown_file = "/home/u/notes/plan.md";
      core.records.read_markdown_file = "# Plan";
      renderTree(wiki);
      const editor = await editorReady();
      type(`${before}/mark`);
      choose(/^Markdown/);
      await waitFor(() => expect(nodesOf()).toContain("markdownFile"));
      expect(editor.state.selection.empty).toBe(true);
      type("Next");
      expect(nodesOf()).toEqual(expected);
      // The file block holds no text of its own.
      expect(editor.getText({ blockSeparator: "|" })).toBe(`${before ? "Intro |" : ""}|Next`);
    },
  );

  it("starts a checklist or a code block in place of the slash", async () => {
    renderTree(wiki);
    await editorReady();
    type("/check");
    press("Enter");
    expect(editorOf("a-g")!.getJSON().content).toEqual([
      {
        type: "todoList",
        content: [
          {
            type: "todoItem",
            attrs: { checked: false },
            content: [{ type: "paragraph", attrs: { textAlign: null } }],
          },
        ],
      },
    ]);
    await editorReady("b-g");
    type("/code", "b-g");
    press("Enter", "b-g");
    expect(editorOf("b-g")!.getJSON().content).toEqual([
      { type: "codeBlock", attrs: { language: null } },
    ]);
  });

  it("makes a deadline in its form and mentions it where the slash was", async () => {
    core.on("create_deadline", (args) => ({
      id: "d9",
      projectId: args.projectId,
      name: args.name,
      date: args.dateIso,
      description: "",
      done: false,
      createdAt: "2025-01-01T00:00:00Z",
      updatedAt: "2025-01-01T00:00:00Z",
    }));
    renderTree(wiki);
    await editorReady();
    type("Due /dead");
    choose(/^Deadline/);
    choose("Create new deadline");
    expect(menu()).toBeNull();
    const form = await screen.findByRole("dialog", { name: "New deadline" });
    expect(editorOf("a-g")!.getText()).toBe("Due ");
    fireEvent.change(within(form).getByLabelText("Deadline name"), { target: { value: "Launch" } });
    await typeDate("Deadline date", "2025-06-01", form);
    fireEvent.click(within(form).getByRole("button", { name: "Create" }));
    await waitFor(() =>
      expect(editorOf("a-g")!.getJSON().content![0].content).toEqual([
        { type: "text", text: "Due " },
        { type: "deadlineMention", attrs: { id: "d9", name: "Launch", date: "2025-06-01" } },
      ]),
    );
    expect(screen.queryByRole("dialog", { name: "New deadline" })).toBeNull();
  });

  it("turns the block into a callout with the variant chosen, its editor kept", async () => {
    renderTree(wiki);
    const editor = await editorReady();
    type("/");
    choose(/^Panel/);
    choose("Warning");
    await waitFor(() =>
      expect(core.sent("update_node_content")).toContainEqual(
        expect.objectContaining({ id: "a", content: { variant: "warning" } }),
      ),
    );
    expect(editorOf("a-g")!.getText()).toBe("");
    await waitFor(() => expect(document.querySelector('[data-callout="warning"]')).not.toBeNull());
    expect(editorOf("a-g")).toBe(editor);
    expect(editor.isDestroyed).toBe(false);
  });
});

describe("the slash menu in a task's text", () => {
  const task = (id: string, projectId: string, title: string) => ({
    id,
    projectId,
    title,
    priority: "none",
    dependsOn: [],
    deadlineId: "",
    startedAt: "",
    doneAt: "",
    position: 0,
    attributes: {},
    createdAt: "2025-01-01T00:00:00Z",
    updatedAt: "2025-01-01T00:00:00Z",
  });

  it("offers without a project only what needs none, and says why", async () => {
    core = installFakeNodeCore(wireBlock("task", "t1", "a", 0));
    renderTree({ contextId: "t1", contextType: "task", projectId: null });
    await editorReady();
    type("/");
    expect(commandLabels()).toEqual(["task", "markdown", "panel", "code", "checklist"]);
    expect(
      screen.getByText(
        "Assign this task to a project to mention its meetings, pages and deadlines.",
      ),
    ).toBeDefined();
  });

  it("leaves the task itself out of its Task list", async () => {
    core = installFakeNodeCore(wireBlock("task", "t1", "a", 0));
    Object.assign(core.records, {
      list_tasks: [task("t1", "p1", "This task"), task("t2", "p1", "Other task")],
      list_wiki_pages: [],
      list_meetings: [],
      list_actors: [],
      list_deadlines: [],
      list_topics: [],
    });
    renderTree({ contextId: "t1", contextType: "task", projectId: "p1" });
    await editorReady();
    type("/ta");
    choose(/^Task/);
    const results = await screen.findByRole("listbox", { name: "Results" });
    await waitFor(() => expect(within(results).getAllByRole("option")).toHaveLength(2));
    expect(within(results).getByText("Other task")).toBeDefined();
    expect(within(results).queryByText("This task")).toBeNull();
  });
});

describe("a topic mentioned in a wiki page", () => {
  it("links the topic to the page and shows the link in the cached topic", async () => {
    const topic = {
      id: "o1",
      projectId: "p1",
      name: "Pricing",
      description: "",
      descriptionNodes: [],
      state: "open",
      resolution: "",
      links: [],
      createdAt: "2025-01-01T00:00:00Z",
      updatedAt: "2025-01-01T00:00:00Z",
    };
    core.records.list_topics = [topic];
    core.on("add_topic_link", (args) => ({
      id: "l1",
      resourceId: args.resourceId,
      resourceType: args.resourceType,
      resourceTitle: args.resourceTitle,
    }));
    const { client } = renderTree(wiki);
    await editorReady();
    type("/to");
    choose(/^Topic/);
    await screen.findByRole("option", { name: "Pricing" });
    choose("Pricing");
    await waitFor(() =>
      expect(core.sent("add_topic_link")).toEqual([
        { topicId: "o1", resourceId: PAGE, resourceType: "wiki", resourceTitle: "This Page" },
      ]),
    );
    expect(editorOf("a-g")!.getJSON().content![0].content).toEqual([
      { type: "topicMention", attrs: { id: "o1", name: "Pricing" } },
    ]);
    await waitFor(() =>
      expect(
        (client.getQueryData(["topics", "p1"]) as { links: { id: string }[] }[])[0].links,
      ).toEqual([expect.objectContaining({ id: "l1" })]),
    );
  });
});
