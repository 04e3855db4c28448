import { describe, expect, it } from "vitest";
import {
  NAVIGATION_STORAGE_KEY,
  createNavigationStore,
  type NavigationSnapshot,
  type NavigationStore,
} from "./store";

type Store = ReturnType<typeof createNavigationStore>;

function freshStore(stored?: unknown): Store {
  if (stored !== undefined) {
    localStorage.setItem(
      NAVIGATION_STORAGE_KEY,
      typeof stored === "string" ? stored : JSON.stringify(stored),
    );
  }
  return createNavigationStore();
}

const at = (
  selectedProjectId: string | null,
  selectedSection: NavigationSnapshot["selectedSection"],
  selectedPageId: string | null = null,
  selectedTaskId: string | null = null,
  visitingSection: NavigationSnapshot["visitingSection"] = null,
): NavigationSnapshot => ({
  selectedProjectId,
  selectedSection,
  selectedPageId,
  selectedTaskId,
  visitingSection,
});

const position = (s: NavigationStore): NavigationSnapshot => ({
  selectedProjectId: s.selectedProjectId,
  selectedSection: s.selectedSection,
  selectedPageId: s.selectedPageId,
  selectedTaskId: s.selectedTaskId,
  visitingSection: s.visitingSection,
});

/** A store showing project p's section with an item open. */
function inProject(section: NavigationSnapshot["selectedSection"], page?: string): Store {
  const store = freshStore();
  store.getState().openProject("p");
  if (section !== "home") store.getState().selectSection(section);
  if (page !== undefined) store.getState().selectPage(page);
  return store;
}

describe("navigation store", () => {
  it("opens on the overview with no project when nothing is stored", () => {
    expect(position(freshStore().getState())).toEqual(at(null, "overview"));
  });

  it("leaves the project when a personal-only section is selected, with one history entry", () => {
    const store = inProject("wiki", "a");
    store.getState().openTask("t");
    const before = store.getState().history.length;
    store.getState().selectSection("overview");
    const s = store.getState();
    expect(position(s)).toEqual(at(null, "overview"));
    expect([s.sectionPages, s.sectionTasks]).toEqual([{}, {}]);
    expect(s.history).toHaveLength(before + 1);
    expect(s.history.at(-1)).toEqual(at("p", "wiki", "a", "t"));
  });

  it("opens a project only when it is not already shown; selecting it again starts over", () => {
    const store = inProject("wiki", "a");
    const unchanged = store.getState();
    store.getState().openProject("p");
    expect(store.getState()).toBe(unchanged);
    store.getState().selectProject("p");
    const s = store.getState();
    expect(position(s)).toEqual(at("p", "home"));
    expect(s.sectionPages).toEqual({});
    expect(s.history).toHaveLength(unchanged.history.length + 1);
  });

  it.each([
    ["tasks", "tasks"],
    ["wiki", "home"],
  ] as const)("opening q from p's %s shows q's %s", (from, expected) => {
    const store = inProject(from);
    store.getState().openProject("q");
    expect(position(store.getState())).toEqual(at("q", expected));
  });

  it("reopens the item last open in a section", () => {
    const store = inProject("wiki", "a");
    store.getState().selectSection("meetings");
    expect(store.getState().selectedPageId).toBeNull();
    store.getState().selectSection("wiki");
    expect(store.getState().selectedPageId).toBe("a");
  });

  it.each([
    ["tasks", undefined, at(null, "tasks")],
    ["home", undefined, at(null, "overview")],
    ["wiki", "reminders", at(null, "reminders")],
  ] as const)("showPersonal from p's %s (%s)", (from, target, expected) => {
    const store = inProject(from);
    store.getState().showPersonal(target);
    expect(position(store.getState())).toEqual(expected);
  });

  it.each([
    ["settings", "settings"],
    ["standups", "overview"],
    ["tasks", "tasks"],
  ] as const)("closeProject from p's %s shows %s", (from, expected) => {
    const store = inProject(from);
    store.getState().closeProject();
    expect(position(store.getState())).toEqual(at(null, expected));
  });

  it("records each step of a link into another project and walks back through them", () => {
    const store = inProject("wiki", "a");
    const start = store.getState().history.length;
    store
      .getState()
      .navigateTo({ project: "open", id: "q", section: "meetings", open: "page", targetId: "m" });
    expect(position(store.getState())).toEqual(at("q", "meetings", "m", null, "meetings"));
    expect(store.getState().history.length - start).toBe(3);
    const back: NavigationSnapshot[] = [];
    for (let i = 0; i < 3; i += 1) {
      store.getState().goBack();
      back.push(position(store.getState()));
    }
    expect(back).toEqual([
      at("q", "meetings", null, null, "meetings"),
      at("q", "home"),
      at("p", "wiki", "a"),
    ]);
    for (let i = 0; i < 3; i += 1) store.getState().goForward();
    expect(position(store.getState())).toEqual(at("q", "meetings", "m", null, "meetings"));
    expect(store.getState().future).toEqual([]);
  });

  it("keeps a visit until another section is selected, and going back returns to it", () => {
    const store = inProject("wiki");
    store.getState().navigateTo({ project: "keep", section: "standups", open: "section" });
    expect(store.getState().visitingSection).toBe("standups");
    store.getState().selectSection("wiki");
    expect(store.getState().visitingSection).toBeNull();
    store.getState().goBack();
    expect(position(store.getState())).toEqual(at("p", "standups", null, null, "standups"));
  });

  it("treats a link to a personal-only section as staying put, and stops at an unknown project mode", () => {
    const store = inProject("wiki");
    store
      .getState()
      .navigateTo({ project: "open", id: "q", section: "reminders", open: "page", targetId: "r" });
    expect(position(store.getState())).toEqual(at(null, "reminders", "r"));
    const before = store.getState();
    store
      .getState()
      .navigateTo({ project: "jump" as "keep", section: "wiki", open: "page", targetId: "x" });
    expect(store.getState()).toBe(before);
  });

  it("forgets the selected project: personal tasks, its pages gone from history, its tasks kept", () => {
    const store = inProject("wiki", "w");
    store.getState().selectSection("tasks");
    store.getState().openTask("t0");
    store.getState().selectSection("meetings");
    store.getState().selectSection("tasks");
    store.getState().openTask("t");
    store.getState().forgetProject("p");
    const s = store.getState();
    expect(position(s)).toEqual(at(null, "tasks"));
    expect([s.sectionPages, s.sectionTasks]).toEqual([{}, {}]);
    expect(s.history).toEqual([
      at(null, "overview"),
      at(null, "tasks"),
      at(null, "tasks", null, "t0"),
    ]);
  });

  it("forgets a project that is not selected in the lists only, collapsing them", () => {
    const store = freshStore();
    store.setState({
      ...at(null, "overview"),
      history: [
        at(null, "tasks"),
        at("p", "wiki"),
        at(null, "tasks"),
        at("p", "home"),
        at(null, "overview"),
      ],
      future: [at("p", "settings", null, "x", "wiki")],
    });
    store.getState().forgetProject("p");
    const s = store.getState();
    expect(position(s)).toEqual(at(null, "overview"));
    expect(s.history).toEqual([at(null, "tasks")]);
    expect(s.future).toEqual([at(null, "settings", null, "x")]);
  });

  it("forgets an item remembered for another section", () => {
    const store = inProject("wiki", "a");
    store.getState().selectSection("meetings");
    store.getState().forgetItem("a");
    const s = store.getState();
    expect(s.sectionPages.wiki).toBeNull();
    expect(s.history.every((e) => e.selectedPageId !== "a")).toBe(true);
    store.getState().selectSection("wiki");
    expect(store.getState().selectedPageId).toBeNull();
  });

  it("forgets the open item and drops the history entries it leaves equal to the current position", () => {
    const store = inProject("wiki", "a");
    store.getState().forgetItem("a");
    const s = store.getState();
    expect(position(s)).toEqual(at("p", "wiki"));
    expect(s.history.at(-1)).toEqual(at("p", "home"));
  });

  it.each<[string, (s: NavigationStore) => void]>([
    ["forgetItem of an unknown id", (s) => s.forgetItem("nowhere")],
    ["goBack with no history", (s) => s.goBack()],
    ["goForward with no future", (s) => s.goForward()],
    ["endCreate without a request", (s) => s.endCreate()],
    ["selectSection of the current section", (s) => s.selectSection("overview")],
    ["closeProject without a project", (s) => s.closeProject()],
    ["deselectPage with nothing open", (s) => s.deselectPage()],
    ["closeTask with nothing open", (s) => s.closeTask()],
    ["showPersonal of the current section", (s) => s.showPersonal()],
    ["startCreate of wiki without a project", (s) => s.startCreate("wiki")],
  ])("%s leaves the state object unchanged", (_, act) => {
    const store = freshStore();
    const before = store.getState();
    act(before);
    expect(store.getState()).toBe(before);
  });

  it("clears everything of every project on forgetAllProjects", () => {
    const store = inProject("settings");
    store.getState().forgetAllProjects();
    const s = store.getState();
    expect(position(s)).toEqual(at(null, "settings"));
    expect([s.history, s.future]).toEqual([[], []]);
  });

  it.each([
    ["tasks without a project", null, "overview", "tasks", at(null, "tasks")],
    ["tasks from a project settings screen", "p", "settings", "tasks", at(null, "tasks")],
    ["meetings in a project", "p", "wiki", "meetings", at("p", "meetings")],
  ] as const)("startCreate of %s", (_, project, section, create, expected) => {
    const store = freshStore();
    store.setState({ selectedProjectId: project, selectedSection: section });
    store.getState().startCreate(create);
    expect(position(store.getState())).toEqual(expected);
    expect(store.getState().createRequest).toBe(create);
    store.getState().endCreate();
    expect(store.getState().createRequest).toBeNull();
  });
});

describe("stored navigation", () => {
  const good = {
    selectedProjectId: "p",
    selectedSection: "wiki",
    selectedPageId: "w",
    sectionPages: { wiki: "w", meetings: null },
    selectedTaskId: "t",
    sectionTasks: { tasks: "t" },
  };

  it("writes the six fields with version 0 after a change", () => {
    const store = freshStore();
    store.getState().openProject("p");
    store.getState().selectPage("w");
    const stored = JSON.parse(localStorage.getItem(NAVIGATION_STORAGE_KEY)!);
    expect(stored).toEqual({
      state: {
        selectedProjectId: "p",
        selectedSection: "home",
        selectedPageId: "w",
        sectionPages: { home: "w" },
        selectedTaskId: null,
        sectionTasks: {},
      },
      version: 0,
    });
  });

  it("restores what was stored, and nothing that is not stored", () => {
    const s = freshStore({ state: good, version: 0 }).getState();
    expect({ ...position(s), sectionPages: s.sectionPages, sectionTasks: s.sectionTasks }).toEqual({
      ...good,
      visitingSection: null,
    });
    expect([s.history, s.future, s.createRequest]).toEqual([[], [], null]);
  });

  it("restores none of the fields that are never stored", () => {
    const stored = {
      ...good,
      history: "x",
      future: [1],
      createRequest: "wiki",
      visitingSection: "standups",
      goBack: 1,
    };
    const store = freshStore({ state: stored, version: 0 });
    const s = store.getState();
    expect([s.history, s.future, s.createRequest, s.visitingSection]).toEqual([[], [], null, null]);
    s.goBack();
    expect(store.getState()).toBe(s);
  });

  it("restores a partial value over the initial state", () => {
    const s = freshStore({ state: { selectedSection: "tasks" }, version: 0 }).getState();
    expect(position(s)).toEqual(at(null, "tasks"));
  });

  it.each([
    ["selectedProjectId", 42, null],
    ["selectedProjectId", { id: "p" }, null],
    ["selectedPageId", ["w"], null],
    ["selectedTaskId", true, null],
    ["sectionPages", null, {}],
    ["sectionPages", ["w"], {}],
    ["sectionPages", { wiki: 7 }, {}],
    ["sectionTasks", "tasks", {}],
  ])(
    "a stored %s of %j takes its initial value and the other fields are kept",
    (field, bad, initial) => {
      const s = freshStore({
        state: { ...good, [field]: bad },
        version: 0,
      }).getState() as unknown as Record<string, unknown>;
      for (const [key, value] of Object.entries(good)) {
        expect(s[key], key).toEqual(key === field ? initial : value);
      }
    },
  );

  it.each([
    ["another version", JSON.stringify({ state: good, version: 1 })],
    ["no version", JSON.stringify({ state: good })],
    ["a state that is no object", JSON.stringify({ state: "wiki", version: 0 })],
    ["text that is not JSON", '{"state":'],
    ["a bare number", "3"],
  ])("starts from the initial state for %s", (_, text) => {
    expect(position(freshStore(text).getState())).toEqual(at(null, "overview"));
  });

  // An unknown section falls back to the overview, which no project may stand beside.
  it.each(["overview", "gallery", null, 3])(
    "drops a stored project beside the section %j",
    (section) => {
      const s = freshStore({ state: { ...good, selectedSection: section }, version: 0 }).getState();
      expect(position(s)).toEqual(at(null, "overview"));
      expect(s.sectionPages).toEqual({});
    },
  );

  it("restores an unknown section as the overview when no project is stored", () => {
    const s = freshStore({
      state: { ...good, selectedProjectId: null, selectedSection: "gallery" },
      version: 0,
    }).getState();
    expect(position(s)).toEqual(at(null, "overview", "w", "t"));
  });

  it("keeps working in memory when the storage cannot be reached", () => {
    const store = createNavigationStore(() => {
      throw new Error("storage disabled");
    });
    store.getState().selectSection("tasks");
    expect(store.getState().selectedSection).toBe("tasks");
  });
});
