import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useHeaderContent, useHeaderSearch } from "../frame/main/headerSlots";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { TasksSection } from "./TasksSection";
import { layoutListRows } from "./testing/layout";
import { installFakeCore, wireTask, type FakeCore, type WireTask } from "./testing/fakeCore";
import { testClient, withClient } from "./testing/render";

let core: FakeCore;

function HeaderContent() {
  return <div data-testid="header">{useHeaderContent((s) => s.content)}</div>;
}

function renderSection(
  tasks: WireTask[],
  projectId: string | null = null,
  statuses: unknown[] = [],
) {
  core = installFakeCore(tasks);
  core.records.list_statuses = statuses;
  core.records.list_projects = [
    { id: "p1", name: "Launch", sections: null, createdAt: "", updatedAt: "" },
  ];
  useNavigation.setState({
    ...initialNavigationState(),
    selectedSection: "tasks",
    selectedProjectId: projectId,
  });
  const Wrapper = withClient(testClient());
  return render(
    <Wrapper>
      <HeaderContent />
      <TasksSection />
    </Wrapper>,
  );
}

const started = "2024-05-01T09:00:00Z";
const sectionButtons = () =>
  Array.from(document.querySelectorAll<HTMLButtonElement>("section > button[aria-expanded]"));
const sectionButton = (label: string) =>
  sectionButtons().find((b) => b.textContent?.replace(/\d+$/, "") === label)!;
const rowTitles = () =>
  Array.from(document.querySelectorAll("[data-task-id]")).map((row) =>
    row.getAttribute("data-task-id"),
  );

beforeEach(() => {
  useHeaderSearch.getState().disable();
});

describe("tasks section, personal scope", () => {
  it("offers the project select, shows each row's project and adds with no project", async () => {
    const user = userEvent.setup();
    renderSection([
      wireTask("a", { projectId: "p1", title: "Ship it" }),
      wireTask("b", { projectId: "gone" }),
    ]);
    await screen.findByText("Ship it");
    const row = document.querySelector('[data-task-id="a"]') as HTMLElement;
    await waitFor(() => expect(within(row).getByText("Launch")).toBeTruthy());
    expect(
      within(document.querySelector('[data-task-id="b"]') as HTMLElement).getByText(
        "Unknown project",
      ),
    ).toBeTruthy();

    expect(screen.getByRole("combobox", { name: "Project" })).toBeTruthy();
    // A title in a right-to-left language is typed as it reads.
    expect(
      screen.getByRole("textbox", { name: "Add a task — Enter to save" }).getAttribute("dir"),
    ).toBe("auto");
    await user.type(
      screen.getByRole("textbox", { name: "Add a task — Enter to save" }),
      "  Write notes {Enter}",
    );
    await waitFor(() => expect(core.sent()).toContain("create_task"));
    expect(core.shell.calls.find((c) => c.cmd === "create_task")?.args).toEqual({
      projectId: "",
      title: "Write notes",
      startNow: false,
    });
    await screen.findByText("Write notes");
  });

  it("shows the core's refusal under the add box and gives the title back", async () => {
    const user = userEvent.setup();
    renderSection([]);
    core.refuse("create_task", "title cannot be empty");
    const input = screen.getByRole("textbox", {
      name: "Add a task — Enter to save",
    }) as HTMLInputElement;
    await user.type(input, "Keep me{Enter}");
    expect((await screen.findByRole("alert")).textContent).toBe("title cannot be empty");
    await waitFor(() => expect(input.value).toBe("Keep me"));
    expect(input.getAttribute("aria-describedby")).toBe(screen.getByRole("alert").id);
  });

  it("turns the header search on and filters by title", async () => {
    renderSection([wireTask("a", { title: "Alpha" }), wireTask("b", { title: "Beta" })]);
    await screen.findByText("Alpha");
    expect(useHeaderSearch.getState()).toMatchObject({
      enabled: true,
      placeholder: "Search tasks…",
    });
    act(() => useHeaderSearch.getState().setQuery("ALP"));
    await waitFor(() => expect(screen.queryByText("Beta")).toBeNull());
    act(() => useHeaderSearch.getState().setQuery("zzz"));
    expect(await screen.findByText("No task matches your search")).toBeTruthy();
  });
});

describe("status sections", () => {
  it("lists doing, todo, custom, then done, with the done section closed beside others", async () => {
    const tasks = [
      wireTask("t1", { title: "Plain" }),
      wireTask("t2", { title: "Busy", startedAt: started }),
      wireTask("t3", { title: "Waiting", statusId: "s1", startedAt: started }),
      wireTask("t4", { title: "Finished", startedAt: started, doneAt: "2024-05-02T09:00:00Z" }),
    ];
    renderSection(tasks, null, [{ id: "s1", name: "Review" }]);
    await screen.findByText("Plain");
    // the view starts on open tasks: show all to see the done section
    const user = userEvent.setup();
    await user.click(within(screen.getByTestId("header")).getByRole("button", { name: /Filter/ }));
    await user.click(await screen.findByRole("button", { name: "All 4" }));
    await waitFor(() => expect(sectionButtons()).toHaveLength(4));
    const labels = sectionButtons().map((b) => b.textContent);
    expect(labels).toEqual(["Doing1", "To do1", "Review1", "Done1"]);
    expect(sectionButton("Done").getAttribute("aria-expanded")).toBe("false");
    expect(screen.queryByText("Finished")).toBeNull();

    act(() => useNavigation.getState().openTask("t4"));
    await waitFor(() => expect(rowTitles()).toContain("t4"));
    expect(sectionButton("Done").getAttribute("aria-expanded")).toBe("true");
  });

  it("opens a section the user closed when one of its tasks is opened", async () => {
    const user = userEvent.setup();
    renderSection([
      wireTask("a", { title: "Plain" }),
      wireTask("b", { title: "Busy", startedAt: started }),
    ]);
    await screen.findByText("Plain");
    await user.click(sectionButton("To do"));
    expect(screen.queryByText("Plain")).toBeNull();
    act(() => useNavigation.getState().openTask("b"));
    expect(screen.queryByText("Plain")).toBeNull();
    act(() => useNavigation.getState().openTask("a"));
    await waitFor(() => expect(rowTitles()).toContain("a"));
    expect(sectionButton("To do").getAttribute("aria-expanded")).toBe("true");
  });

  it("says Nothing done when the done view is empty", async () => {
    const user = userEvent.setup();
    renderSection([wireTask("a")]);
    await screen.findByText("a");
    await user.click(within(screen.getByTestId("header")).getByRole("button", { name: /Filter/ }));
    await user.click(await screen.findByRole("button", { name: "Done 0" }));
    expect(await screen.findByText("Nothing done")).toBeTruthy();
    expect(
      within(screen.getByTestId("header")).getByRole("button", { name: /Filter/ }).textContent,
    ).toContain("(changed)");
  });

  it("shows ten of 25 rows, or up to the opened one, and reveals the rest", async () => {
    const user = userEvent.setup();
    const tasks = Array.from({ length: 25 }, (_, i) => wireTask(`t${i + 1}`));
    renderSection(tasks);
    await screen.findByText("t1");
    expect(rowTitles()).toHaveLength(10);
    expect(screen.getByRole("button", { name: "Show 15 more" })).toBeTruthy();

    act(() => useNavigation.getState().openTask("t14"));
    await waitFor(() => expect(rowTitles()).toHaveLength(14));
    await user.click(screen.getByRole("button", { name: "Show 11 more" }));
    expect(rowTitles()).toHaveLength(25);
    expect(document.activeElement?.textContent).toBe("t15");
  });

  it("keeps a row dropped last in view when the rows shown reached past ten", async () => {
    const restore = layoutListRows(44, 400);
    try {
      const user = userEvent.setup();
      renderSection(Array.from({ length: 10 }, (_, i) => wireTask(`t${i + 1}`)));
      await screen.findByText("t1");
      // The task added is shown as the eleventh row.
      await user.type(
        screen.getByRole("textbox", { name: "Add a task — Enter to save" }),
        "Ship{Enter}",
      );
      await waitFor(() => expect(rowTitles()).toHaveLength(11));
      act(() => screen.getByRole("button", { name: "Reorder t1" }).focus());
      await user.keyboard(" ");
      for (let i = 0; i < 10; i++) await user.keyboard("{ArrowDown}");
      await user.keyboard(" ");
      await waitFor(() => expect(core.sent()).toContain("move_task"));
      await waitFor(() => expect(core.tasks.at(-1)?.id).toBe("t1"));
      await waitFor(() => expect(rowTitles().at(-1)).toBe("t1"));
      expect(rowTitles()).toHaveLength(11);
      expect(screen.queryByRole("button", { name: /^Show \d+ more$/ })).toBeNull();
    } finally {
      restore.mockRestore();
    }
  });

  it.each([
    ["a started task is marked done", { startedAt: started }, "Mark Ship done", "done"],
    [
      "a done task that was started reopens to doing",
      { startedAt: started, doneAt: started },
      "Reopen Ship",
      "doing",
    ],
    ["a done task never started reopens to todo", { doneAt: started }, "Reopen Ship", "todo"],
  ])("%s", async (_name, dates, label, status) => {
    const user = userEvent.setup();
    renderSection([wireTask("a", { title: "Ship", ...dates })]);
    await user.click(within(screen.getByTestId("header")).getByRole("button", { name: /Filter/ }));
    await user.click(await screen.findByRole("button", { name: /^All \d$/ }));
    // a lone done section is open by default
    const circle = await screen.findByRole("button", { name: label });
    await user.click(circle);
    await waitFor(() => expect(core.sent()).toContain("set_task_builtin_status"));
    expect(core.shell.calls.find((c) => c.cmd === "set_task_builtin_status")?.args).toEqual({
      id: "a",
      status,
    });
  });
});

describe("a task just added", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["behind the first ten rows of its section", false],
    ["in a section the user has closed", true],
  ])("is shown and scrolled to when it would land %s", async (_name, closeFirst) => {
    const user = userEvent.setup();
    const scrolled: (string | null)[] = [];
    vi.spyOn(Element.prototype, "scrollIntoView").mockImplementation(function (this: Element) {
      scrolled.push(this.querySelector("[data-task-id]")?.getAttribute("data-task-id") ?? null);
    });
    renderSection(Array.from({ length: 12 }, (_, i) => wireTask(`t${i + 1}`)));
    await screen.findByText("t1");
    if (closeFirst) await user.click(sectionButton("To do"));
    await user.type(
      screen.getByRole("textbox", { name: "Add a task — Enter to save" }),
      "Fresh{Enter}",
    );
    await waitFor(() => expect(rowTitles()).toContain("new-1"));
    expect(screen.getByText("Fresh")).toBeTruthy();
    expect(scrolled).toEqual(["new-1"]);
    expect(rowTitles()).toHaveLength(13);
  });
});

describe("quick clicks on rows that leave", () => {
  const circle = (title: string) => screen.getByRole("button", { name: `Mark ${title} done` });
  // A pointer click at (x, y) as the web view sends it: a move only when the pointer moved.
  const press = (target: Element, at: { x: number; y: number }, moved: boolean) => {
    const place = { clientX: at.x, clientY: at.y };
    if (moved) fireEvent.pointerMove(target, place);
    fireEvent.pointerDown(target, place);
    fireEvent.click(target, { ...place, detail: 1 });
  };
  const doneIds = () => core.tasks.filter((t) => t.doneAt).map((t) => t.id);

  it("mark one task done, however often the resting pointer clicks where it was", async () => {
    renderSection([
      wireTask("a", { title: "First" }),
      wireTask("b", { title: "Second" }),
      wireTask("c", { title: "Third" }),
    ]);
    await screen.findByText("First");
    const at = { x: 20, y: 30 };
    press(circle("First"), at, true);
    await waitFor(() => expect(screen.queryByText("First")).toBeNull());
    // The next row now lies under the pointer, which has not moved; the web view may tell that it
    // is over something new, at the same place.
    fireEvent.pointerOver(circle("Second"), { clientX: at.x, clientY: at.y });
    for (let i = 0; i < 4; i++) press(circle("Second"), at, false);
    await act(async () => {});
    expect(
      core.shell.calls.filter((c) => c.cmd === "set_task_builtin_status").map((c) => c.args.id),
    ).toEqual(["a"]);

    // Once the pointer moves onto it, the row takes clicks again; the keyboard always does.
    press(circle("Second"), { x: 21, y: 31 }, true);
    await waitFor(() => expect(screen.queryByText("Second")).toBeNull());
    fireEvent.click(circle("Third"), { detail: 0 });
    await waitFor(() => expect(doneIds()).toEqual(["a", "b", "c"]));
  });

  it("take a click where a pointer jumped to without moving over the way", async () => {
    renderSection([wireTask("a", { title: "First" }), wireTask("b", { title: "Second" })]);
    await screen.findByText("First");
    fireEvent.pointerMove(circle("First"), { clientX: 20, clientY: 30 });
    const to = { clientX: 20, clientY: 75 };
    fireEvent.pointerOver(circle("Second"), to);
    fireEvent.pointerDown(circle("Second"), to);
    fireEvent.click(circle("Second"), { ...to, detail: 1 });
    await waitFor(() => expect(doneIds()).toEqual(["b"]));
  });

  it("take a click on a row the wheel has scrolled under the resting pointer", async () => {
    renderSection([wireTask("a", { title: "First" }), wireTask("b", { title: "Second" })]);
    await screen.findByText("First");
    const at = { x: 20, y: 30 };
    fireEvent.pointerMove(circle("First"), { clientX: at.x, clientY: at.y });
    fireEvent.wheel(circle("Second"), { deltaY: 45 });
    press(circle("Second"), at, false);
    await waitFor(() => expect(doneIds()).toEqual(["b"]));
  });

  it("do nothing when the press began on another row", async () => {
    renderSection([wireTask("a", { title: "First" }), wireTask("b", { title: "Second" })]);
    await screen.findByText("First");
    fireEvent.pointerMove(circle("First"), { clientX: 20, clientY: 30 });
    fireEvent.pointerDown(circle("First"), { clientX: 20, clientY: 30 });
    fireEvent.click(screen.getByRole("button", { name: "Delete Second" }), {
      clientX: 20,
      clientY: 30,
      detail: 1,
    });
    await act(async () => {});
    expect(
      core.sent().filter((cmd) => cmd === "delete_task" || cmd === "set_task_builtin_status"),
    ).toEqual([]);
  });

  it("delete a row once while it waits for the core to let it go", async () => {
    renderSection([wireTask("a", { title: "First" }), wireTask("b", { title: "Second" })]);
    await screen.findByText("First");
    const release = core.hold("delete_task");
    const bin = screen.getByRole("button", { name: "Delete First" });
    press(bin, { x: 300, y: 30 }, true);
    press(bin, { x: 300, y: 30 }, false);
    press(bin, { x: 302, y: 31 }, true);
    act(() => release());
    await waitFor(() => expect(screen.queryByText("First")).toBeNull());
    expect(core.sent().filter((cmd) => cmd === "delete_task")).toEqual(["delete_task"]);
    expect(screen.getByText("Second")).toBeTruthy();
  });
});
