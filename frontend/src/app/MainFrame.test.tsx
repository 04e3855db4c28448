import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { initialNavigationState, useNavigation, type NavigationState } from "../frame/navigation";
import { saveTracker } from "../frame/data";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { useHeaderActions, useHeaderContent } from "../frame/main/headerSlots";
import { useOverlayCounter } from "../frame/main/overlayCounter";
import { useRailStore } from "../frame/main/railStore";

// The tasks screen has tests of its own; the frame only has to place it.
vi.mock("../tasks/TasksSection", () => ({
  TasksSection: () => <div data-testid="screen-tasks" />,
}));

const { MainFrame } = await import("./MainFrame");

interface WireProject {
  id: string;
  name: string;
  imageDataUrl: string;
  sections: string[] | null;
  createdAt: string;
  updatedAt: string;
}

let shell: CommandShell;
let projects: WireProject[];

function wireProject(id: string, name: string, sections: string[] | null = null): WireProject {
  return {
    id,
    name,
    imageDataUrl: "",
    sections,
    createdAt: "2024-01-01T00:00:00Z",
    updatedAt: "2024-01-01T00:00:00Z",
  };
}

beforeEach(() => {
  shell = installCommandShell();
  projects = [wireProject("a", "Alpha"), wireProject("b", "Beta")];
  shell.answer("list_projects", () => projects);
  shell.answer("list_tasks", () => []);
  shell.answer("list_reminders", () => []);
  shell.answer("get_due_windows", () => ({ reminderDays: 7, deadlineDays: 7 }));
  for (const cmd of [
    "list_wiki_pages",
    "list_meetings",
    "list_topics",
    "list_actors",
    "list_deadlines",
    "list_standups",
  ]) {
    shell.answer(cmd, () => []);
  }
  shell.answer("list_all_deadlines", () => []);
  shell.answer("set_project_sections", ({ id, sections }) => {
    const index = projects.findIndex((project) => project.id === id);
    projects[index] = { ...projects[index], sections: sections as string[] };
    return projects[index];
  });
  useNavigation.setState(initialNavigationState());
  useRailStore.setState({ expanded: true });
  useOverlayCounter.setState({ openCount: 0 });
  saveTracker.setState({ unsaved: {}, touched: false, failures: new Map() });
  vi.spyOn(console, "error").mockImplementation(() => {});
});

async function renderFrame(selection: Partial<NavigationState> = {}) {
  useNavigation.setState(selection);
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const view = render(
    <QueryClientProvider client={client}>
      <MainFrame />
    </QueryClientProvider>,
  );
  await waitFor(() => expect(client.getQueryState(["projects"])?.status).toBe("success"));
  await act(async () => {});
  return { ...view, client };
}

const rail = () => screen.getByRole("navigation", { name: "Main" });
const nav = () => useNavigation.getState();
const key = (init: KeyboardEventInit) => {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  act(() => {
    window.dispatchEvent(event);
  });
  return event;
};

describe("rail and header without projects", () => {
  it('shows only the heading and "New project" under Projects, and a plain "New task" button', async () => {
    projects = [];
    await renderFrame();
    const group = within(rail()).getByRole("group", { name: "Projects" });
    expect(
      within(group)
        .getAllByRole("button")
        .map((button) => button.getAttribute("aria-label")),
    ).toEqual(["New project"]);
    const newTask = screen.getByRole("button", { name: "New" });
    expect(newTask.title).toBe("New task");
    fireEvent.click(newTask);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(nav().createRequest).toBe("tasks");
    expect(nav().selectedSection).toBe("tasks");
  });
});

describe("project shortcuts", () => {
  beforeEach(() => {
    projects = Array.from({ length: 10 }, (_, index) =>
      wireProject(`p${index + 1}`, `Project ${index + 1}`),
    );
  });

  it.each([
    ["Ctrl+1", { key: "1", ctrlKey: true }, "p1", true],
    ["Cmd+9", { key: "9", metaKey: true }, "p9", true],
    ["Ctrl+0", { key: "0", ctrlKey: true }, null, false],
    ["Ctrl+Shift+1", { key: "1", ctrlKey: true, shiftKey: true }, null, false],
    ["Ctrl+Alt+2", { key: "2", ctrlKey: true, altKey: true }, null, false],
    ["a bare 3", { key: "3" }, null, false],
  ])("%s", async (_name, init, opened, prevented) => {
    await renderFrame();
    const event = key(init);
    expect(nav().selectedProjectId).toBe(opened);
    expect(event.defaultPrevented).toBe(prevented);
  });

  it("does nothing while an overlay is open, or for a place without a project", async () => {
    projects = projects.slice(0, 2);
    await renderFrame();
    expect(key({ key: "3", ctrlKey: true }).defaultPrevented).toBe(false);
    act(() => useOverlayCounter.getState().claim());
    expect(key({ key: "1", ctrlKey: true }).defaultPrevented).toBe(false);
    expect(nav().selectedProjectId).toBeNull();
  });

  it("shows the hints on the first nine projects only", async () => {
    await renderFrame();
    const hints = within(within(rail()).getByRole("group", { name: "Projects" }))
      .getAllByRole("button")
      .map((button) => button.getAttribute("aria-label"))
      .filter((label) => label?.startsWith("Project"));
    expect(hints[0]).toBe("Project 1 (Ctrl+1)");
    expect(hints[8]).toBe("Project 9 (Ctrl+9)");
    expect(hints[9]).toBe("Project 10");
  });
});

describe("search shortcut", () => {
  const palette = () =>
    screen.queryByPlaceholderText("Switch project, or search pages, meetings, deadlines…");

  it("opens and closes the palette with Ctrl+K, and closes it with Escape", async () => {
    await renderFrame();
    expect(key({ key: "k", ctrlKey: true }).defaultPrevented).toBe(true);
    expect(palette()).not.toBeNull();
    key({ key: "k", metaKey: true });
    expect(palette()).toBeNull();
    key({ key: "k", ctrlKey: true });
    key({ key: "Escape" });
    expect(palette()).toBeNull();
  });

  it("leaves Ctrl+K alone while a dialog is open and the palette is closed", async () => {
    await renderFrame();
    act(() => useOverlayCounter.getState().claim());
    expect(key({ key: "k", ctrlKey: true }).defaultPrevented).toBe(false);
    expect(palette()).toBeNull();
    expect(key({ key: "k", ctrlKey: true, shiftKey: true }).defaultPrevented).toBe(false);
  });

  it("opens from the rail's search button and rests the project shortcuts meanwhile", async () => {
    await renderFrame();
    fireEvent.click(within(rail()).getByRole("button", { name: "Search everything (Ctrl+K)" }));
    expect(palette()).not.toBeNull();
    key({ key: "1", ctrlKey: true });
    expect(nav().selectedProjectId).toBeNull();
  });
});

describe("sections of a project", () => {
  async function openEditor() {
    fireEvent.click(within(rail()).getByRole("button", { name: "Add section" }));
    return screen.getByRole("dialog", { name: "Sections in Alpha" });
  }

  it("sends a stranded section home without a history entry", async () => {
    await renderFrame({ selectedProjectId: "a", selectedSection: "wiki" });
    const editor = await openEditor();
    fireEvent.click(within(editor).getByRole("checkbox", { name: /Wiki/ }));
    await act(async () => {});
    expect(shell.commandsNamed("set_project_sections")).toEqual([
      { id: "a", sections: ["meetings", "topics", "actors", "deadlines"] },
    ]);
    expect(nav().selectedSection).toBe("home");
    expect(nav().history).toEqual([]);
  });

  it("takes two switches in a row in one editor", async () => {
    await renderFrame({ selectedProjectId: "a", selectedSection: "home" });
    const editor = await openEditor();
    fireEvent.click(within(editor).getByRole("checkbox", { name: /Standups/ }));
    fireEvent.click(within(editor).getByRole("checkbox", { name: /Actors/ }));
    await act(async () => {});
    expect(shell.commandsNamed("set_project_sections").map((args) => args.sections)).toEqual([
      ["wiki", "meetings", "topics", "actors", "deadlines", "standups"],
      ["wiki", "meetings", "topics", "deadlines", "standups"],
    ]);
    expect(
      (within(editor).getByRole("checkbox", { name: /Standups/ }) as HTMLInputElement).checked,
    ).toBe(true);
    expect(
      (within(editor).getByRole("checkbox", { name: /Actors/ }) as HTMLInputElement).checked,
    ).toBe(false);
  });

  it("shows a visited section in italics until it is switched on, and ends the visit when it goes off again", async () => {
    await renderFrame();
    act(() => nav().navigateTo({ project: "open", id: "a", section: "standups", open: "section" }));
    const group = () => within(rail()).getByRole("group", { name: "Alpha sections" });
    const visited = within(group()).getByRole("button", {
      name: "Standups (visiting — not in this project)",
    });
    expect(visited.className).toContain("italic");

    const editor = await openEditor();
    fireEvent.click(within(editor).getByRole("checkbox", { name: /Standups/ }));
    await act(async () => {});
    expect(within(group()).getByRole("button", { name: "Standups" }).className).not.toContain(
      "italic",
    );
    expect(nav().selectedSection).toBe("standups");

    fireEvent.click(within(editor).getByRole("checkbox", { name: /Standups/ }));
    await act(async () => {});
    expect(nav().visitingSection).toBeNull();
    expect(nav().selectedSection).toBe("home");
  });

  it("puts the project list back when the switch fails", async () => {
    shell.answer("set_project_sections", () => {
      throw "project not found";
    });
    await renderFrame({ selectedProjectId: "a", selectedSection: "home" });
    const editor = await openEditor();
    fireEvent.click(within(editor).getByRole("checkbox", { name: /Meetings/ }));
    await act(async () => {});
    expect(
      (within(editor).getByRole("checkbox", { name: /Meetings/ }) as HTMLInputElement).checked,
    ).toBe(true);
  });

  it("describes switched-off sections by what they hold", async () => {
    shell.answer("list_standups", () => [{ id: "s1", projectId: "a", day: "2024-05-01" }]);
    await renderFrame({ selectedProjectId: "a", selectedSection: "home" });
    const editor = await openEditor();
    expect(within(editor).getByText("1 standup — kept, just hidden")).toBeTruthy();
    expect(within(editor).getByText("Pages and notes that outlive a meeting")).toBeTruthy();
    shell.answer("list_standups", () => []);
  });

  it("says nothing of a switched-off section whose list is loading or could not be read", async () => {
    shell.answer("list_standups", () => new Promise(() => {}));
    shell.answer("list_actors", () => {
      throw "storage: unreadable";
    });
    projects[0] = wireProject("a", "Alpha", ["wiki", "meetings"]);
    await renderFrame({ selectedProjectId: "a", selectedSection: "home" });
    const editor = await openEditor();
    await act(async () => {});
    const note = (name: RegExp) =>
      within(editor).getByRole("checkbox", { name }).closest("label")!.textContent;
    expect(note(/Topics/)).toContain("Nothing in it yet");
    expect(note(/Standups/)).not.toContain("Nothing in it yet");
    expect(note(/Actors/)).not.toContain("Nothing in it yet");
    shell.answer("list_standups", () => []);
    shell.answer("list_actors", () => []);
  });

  it("closes on Escape and gives the focus back to Add section", async () => {
    await renderFrame({ selectedProjectId: "a", selectedSection: "home" });
    await openEditor();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Sections in Alpha" })).toBeNull();
    expect(document.activeElement).toBe(
      within(rail()).getByRole("button", { name: "Add section" }),
    );
  });
});

describe("counts", () => {
  it("shows counts above zero only, and no reminder count before the due windows are known", async () => {
    shell.answer("list_tasks", () => [
      {
        id: "t1",
        projectId: "a",
        priority: "none",
        title: "x",
        position: 1,
        createdAt: "",
        updatedAt: "",
      },
      {
        id: "t2",
        projectId: "",
        priority: "none",
        title: "y",
        position: 2,
        createdAt: "",
        updatedAt: "",
      },
    ]);
    shell.answer("list_meetings", () => [
      { id: "m1", projectId: "a", title: "Kick-off", date: "2024-05-01T09:00:00Z" },
    ]);
    shell.answer("list_reminders", () => [
      { id: "r1", message: "m", triggerAt: "2020-01-01T00:00:00Z", dismissed: false },
    ]);
    shell.answer("get_due_windows", () => new Promise(() => {}));
    await renderFrame({ selectedProjectId: "a", selectedSection: "home" });
    const personal = within(rail()).getByRole("group", { name: "Personal" });
    const sections = within(rail()).getByRole("group", { name: "Alpha sections" });
    expect(within(personal).getByTestId("count-tasks").textContent).toBe("2");
    expect(within(personal).queryByTestId("count-reminders")).toBeNull();
    expect(within(sections).getByTestId("count-tasks").textContent).toBe("1");
    expect(within(sections).getByTestId("count-meetings").textContent).toBe("1");
    expect(within(sections).queryByTestId("count-wiki")).toBeNull();
  });
});

describe("header", () => {
  it("names a meeting deleted elsewhere once the list has loaded", async () => {
    shell.answer("list_meetings", () => [
      { id: "m1", projectId: "a", title: "Kick-off", date: "2024-05-01" },
    ]);
    await renderFrame({
      selectedProjectId: "a",
      selectedSection: "meetings",
      selectedPageId: "gone",
    });
    const crumbs = screen.getByRole("navigation", { name: "Breadcrumbs" });
    await waitFor(() => expect(crumbs.textContent).toBe("Alpha/Meetings/Deleted meeting"));
    act(() => useNavigation.setState({ selectedPageId: "m1" }));
    expect(crumbs.textContent).toBe("Alpha/Meetings/Kick-off");
    fireEvent.click(within(crumbs).getByRole("button", { name: "Meetings" }));
    expect(nav().selectedPageId).toBeNull();
  });

  it("offers the creatable sections that the project has switched on", async () => {
    projects = [wireProject("a", "Alpha", ["wiki", "topics"])];
    await renderFrame({ selectedProjectId: "a", selectedSection: "wiki" });
    const button = screen.getByRole("button", { name: "New" });
    expect(button.title).toBe("New");
    fireEvent.click(button);
    const menu = screen.getByRole("menu");
    const items = within(menu).getAllByRole("menuitem");
    expect(items.map((item) => item.textContent)).toEqual(["Task", "Wiki page", "Topic"]);
    await waitFor(() => expect(document.activeElement).toBe(items[0]));
    fireEvent.keyDown(menu, { key: "ArrowUp" });
    expect(document.activeElement).toBe(items[2]);
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(document.activeElement).toBe(items[0]);
    fireEvent.keyDown(menu, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(button);

    fireEvent.click(button);
    fireEvent.click(within(screen.getByRole("menu")).getByRole("menuitem", { name: "Topic" }));
    expect(nav().selectedSection).toBe("topics");
    expect(nav().createRequest).toBe("topics");
  });

  it("shows a failed save until it is dismissed", async () => {
    await renderFrame();
    act(() => saveTracker.getState().saveFailed("task-title:a", "title cannot be empty"));
    const failed = screen.getByRole("button", { name: /Not saved/ });
    expect(failed.title).toBe("title cannot be empty\n(click to dismiss)");
    fireEvent.click(failed);
    expect(screen.queryByRole("button", { name: /Not saved/ })).toBeNull();
  });

  it("draws the screen's own controls and actions, in list order", async () => {
    await renderFrame();
    const onClick = vi.fn();
    act(() => {
      useHeaderContent.getState().setContent(<span>layout toggle</span>);
      useHeaderActions.getState().setActions([
        { id: "a", icon: null, label: "Filter", title: "Filter tasks", onClick, active: true },
        { id: "b", icon: null, title: "Chart", onClick },
      ]);
    });
    const header = screen.getByRole("banner");
    expect(within(header).getByText("layout toggle")).toBeTruthy();
    const filter = within(header).getByRole("button", { name: "Filter" });
    expect(filter.getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(within(header).getByRole("button", { name: "Chart" }));
    expect(onClick).toHaveBeenCalledTimes(1);
    act(() => {
      useHeaderContent.getState().clearContent();
      useHeaderActions.getState().clearActions();
    });
    expect(within(header).queryByText("layout toggle")).toBeNull();
  });

  it("goes back and forward through the history", async () => {
    await renderFrame();
    const back = screen.getByRole("button", { name: "Back" }) as HTMLButtonElement;
    const forward = screen.getByRole("button", { name: "Forward" }) as HTMLButtonElement;
    expect([back.disabled, forward.disabled]).toEqual([true, true]);
    fireEvent.click(within(rail()).getByRole("button", { name: "Alpha (Ctrl+1)" }));
    expect(screen.getByRole("navigation", { name: "Breadcrumbs" }).textContent).toBe("Alpha");
    fireEvent.click(back);
    expect(nav().selectedProjectId).toBeNull();
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Overview");
    expect(forward.disabled).toBe(false);
  });
});

describe("routing", () => {
  it("shows settings with a project selected, then the project's wiki in a fresh boundary", async () => {
    await renderFrame({ selectedProjectId: "a", selectedSection: "settings" });
    expect(screen.getByRole("navigation", { name: "Settings" })).toBeTruthy();
    act(() => nav().selectSection("wiki"));
    expect(screen.getByTestId("screen-wiki")).toBeTruthy();
  });

  it("shows the overview with no project on home", async () => {
    await renderFrame({ selectedProjectId: null, selectedSection: "home" });
    expect(screen.getByTestId("screen-overview")).toBeTruthy();
  });

  it("forgets a remembered project that the list no longer holds", async () => {
    await renderFrame({ selectedProjectId: "gone", selectedSection: "wiki" });
    expect(nav().selectedProjectId).toBeNull();
    expect(nav().selectedSection).toBe("overview");
  });
});

describe("collapsed rail", () => {
  it("keeps search, the personal rows, the projects, settings and the expand button", async () => {
    await renderFrame();
    fireEvent.click(within(rail()).getByRole("button", { name: "Collapse sidebar" }));
    expect(rail().style.width).toBe("56px");
    expect(within(rail()).getByRole("button", { name: "Search everything (Ctrl+K)" })).toBeTruthy();
    expect(within(rail()).getByRole("button", { name: "Alpha (Ctrl+1)" })).toBeTruthy();
    expect(within(rail()).queryByText("Personal")).toBeNull();
    fireEvent.click(within(rail()).getByRole("button", { name: "Expand sidebar" }));
    expect(rail().style.width).toBe("260px");
    expect(JSON.parse(localStorage.getItem("qd-rail")!)).toEqual({
      state: { expanded: true },
      version: 1,
    });
  });
});
