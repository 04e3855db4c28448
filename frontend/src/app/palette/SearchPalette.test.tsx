import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { projectsApi } from "../../projects";
import { initialNavigationState, useNavigation } from "../../frame/navigation";
import { useOverlayCounter } from "../../frame/main/overlayCounter";
import { installCommandShell, type CommandShell } from "../../frame/shared/testing/commandShell";
import { Command, defaultFilter } from "cmdk";
import { SearchPalette, paletteMemory } from "./SearchPalette";
import { buildPaletteGroups, type PaletteGroup } from "./paletteItems";

let shell: CommandShell;

// jsdom lays nothing out; the list gets the height of about twenty rows, so that it draws only the
// rows near its top.
const LIST_HEIGHT = 640;
const offsetHeight = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight")!;
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
    configurable: true,
    get(this: HTMLElement) {
      return this.hasAttribute("cmdk-list") ? LIST_HEIGHT : 0;
    },
  });
});
afterAll(() => {
  Object.defineProperty(HTMLElement.prototype, "offsetHeight", offsetHeight);
});

const project = (id: string, name: string) => ({
  id,
  name,
  imageDataUrl: "",
  sections: null,
  createdAt: "",
  updatedAt: "",
});

beforeEach(() => {
  shell = installCommandShell();
  shell.answer("list_projects", () => [project("a", "Alpha"), project("b", "Beta")]);
  shell.answer("list_wiki_pages", ({ projectId }) =>
    projectId === "b"
      ? [{ id: "w1", projectId: "b", parentPageId: null, title: "Plan", position: 1 }]
      : [],
  );
  shell.answer("list_meetings", ({ projectId }) =>
    projectId === "a"
      ? [{ id: "m1", projectId: "a", title: "Kick-off", date: "2024-05-01T09:00:00+02:00" }]
      : [],
  );
  shell.answer("list_all_deadlines", () => [
    { id: "d1", projectId: "a", name: "Launch", date: "2024-06-01", done: false },
    { id: "d2", projectId: "gone", name: "Orphan", date: "2024-06-02", done: false },
  ]);
  useNavigation.setState(initialNavigationState());
  useOverlayCounter.setState({ openCount: 0 });
});

// The frame has its project list long before the palette opens.
async function openPalette(onClose = vi.fn()) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  await client.fetchQuery({
    queryKey: ["projects"],
    queryFn: () => projectsApi.list(),
    staleTime: Infinity,
  });
  const view = render(
    <QueryClientProvider client={client}>
      <SearchPalette onClose={onClose} />
    </QueryClientProvider>,
  );
  await waitFor(() => expect(client.isFetching()).toBe(0));
  await act(async () => {});
  return { onClose, ...view };
}

const input = () =>
  screen.getByPlaceholderText("Switch project, or search pages, meetings, deadlines…");
const headings = () =>
  [...document.querySelectorAll("[cmdk-group]")]
    .filter((group) => !(group as HTMLElement).hidden && group.querySelector("[cmdk-item]"))
    .map((group) => group.querySelector("[cmdk-group-heading]")?.textContent);
const options = () => screen.queryAllByRole("option").map((option) => option.textContent);
const type = (text: string) => fireEvent.change(input(), { target: { value: text } });

describe("SearchPalette", () => {
  it("lists every kind of item in its group, the first highlighted, and holds the overlay claim", async () => {
    const { unmount } = await openPalette();
    expect(headings()).toEqual(["Projects", "Wiki Pages", "Meetings", "Deadlines", "Actions"]);
    expect(options()).toEqual([
      "AlphaCtrl+1",
      "BetaCtrl+2",
      "PlanBeta",
      "Kick-off2024-05-01",
      "LaunchAlpha",
      "Orphan",
      "Go to Overview",
      "Go to Tasks",
      "Go to Reminders",
      "Go to Settings",
    ]);
    expect(screen.getAllByRole("option")[0].getAttribute("aria-selected")).toBe("true");
    expect(useOverlayCounter.getState().openCount).toBe(1);
    unmount();
    expect(useOverlayCounter.getState().openCount).toBe(0);
  });

  it("ranks the kind that is typed first", async () => {
    await openPalette();
    type("meeting");
    expect(headings()[0]).toBe("Meetings");
  });

  it("finds a project's records by its name", async () => {
    await openPalette();
    type("beta");
    expect(options()).toContain("BetaCtrl+2");
    expect(options()).toContain("PlanBeta");
    expect(options()).not.toContain("LaunchAlpha");
  });

  it('shows "No results" and no headings when nothing matches', async () => {
    await openPalette();
    type("zzzzqqq");
    expect(options()).toEqual([]);
    expect(screen.getByText("No results")).toBeTruthy();
    expect(headings()).toEqual([]);
  });

  it("wraps from the last item to the first", async () => {
    await openPalette();
    const all = screen.getAllByRole("option");
    for (let step = 0; step < all.length; step += 1)
      fireEvent.keyDown(input(), { key: "ArrowDown" });
    expect(screen.getAllByRole("option")[0].getAttribute("aria-selected")).toBe("true");
    fireEvent.keyDown(input(), { key: "ArrowUp" });
    expect(screen.getAllByRole("option").at(-1)!.getAttribute("aria-selected")).toBe("true");
  });

  it.each([
    ["a project", "BetaCtrl+2", { selectedProjectId: "b", selectedSection: "home" }],
    [
      "a page of another project",
      "PlanBeta",
      { selectedProjectId: "b", selectedSection: "wiki", selectedPageId: "w1" },
    ],
    [
      "a meeting",
      "Kick-off2024-05-01",
      { selectedProjectId: "a", selectedSection: "meetings", selectedPageId: "m1" },
    ],
    [
      "a deadline whose project is gone",
      "Orphan",
      { selectedProjectId: "gone", selectedSection: "deadlines", selectedPageId: "d2" },
    ],
    [
      "the settings action",
      "Go to Settings",
      { selectedProjectId: null, selectedSection: "settings" },
    ],
  ])("choosing %s moves there and closes", async (_name, text, expected) => {
    const { onClose } = await openPalette();
    fireEvent.click(screen.getAllByRole("option").find((option) => option.textContent === text)!);
    expect(useNavigation.getState()).toMatchObject(expected);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('keeps the project on "Go to Settings" and leaves it on "Go to Overview"', async () => {
    useNavigation.setState({ selectedProjectId: "a", selectedSection: "wiki" });
    await openPalette();
    fireEvent.click(screen.getByRole("option", { name: "Go to Settings" }));
    expect(useNavigation.getState()).toMatchObject({
      selectedProjectId: "a",
      selectedSection: "settings",
    });
    fireEvent.click(screen.getByRole("option", { name: "Go to Overview" }));
    expect(useNavigation.getState()).toMatchObject({
      selectedProjectId: null,
      selectedSection: "overview",
    });
  });

  it("offers the four actions when nothing can be listed", async () => {
    for (const cmd of ["list_projects", "list_all_deadlines"]) {
      shell.answer(cmd, () => {
        throw "storage: broken";
      });
    }
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    render(
      <QueryClientProvider client={client}>
        <SearchPalette onClose={() => {}} />
      </QueryClientProvider>,
    );
    await waitFor(() => expect(client.getQueryState(["deadlines", "all"])?.status).toBe("error"));
    expect(headings()).toEqual(["Actions"]);
    expect(options()).toHaveLength(4);
  });

  it("opened again, lists the records as they are now, whatever it kept from before", async () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const memory = paletteMemory();
    const open = async () => {
      const view = render(
        <QueryClientProvider client={client}>
          <SearchPalette onClose={() => {}} memory={memory} />
        </QueryClientProvider>,
      );
      await waitFor(() => expect(client.isFetching()).toBe(0));
      await act(async () => {});
      return view;
    };
    (await open()).unmount();
    // Unchanged, and then each kind of record changed in turn: a page added, a meeting renamed,
    // a deadline gone, a project renamed (its records show its new name).
    const steps: [string, () => void, string[], string[]][] = [
      ["unchanged", () => {}, ["PlanBeta", "Kick-off2024-05-01", "LaunchAlpha"], []],
      [
        "a page added",
        () =>
          shell.answer("list_wiki_pages", ({ projectId }) =>
            projectId === "b"
              ? [
                  { id: "w1", projectId: "b", parentPageId: null, title: "Plan", position: 1 },
                  { id: "w2", projectId: "b", parentPageId: null, title: "Budget", position: 2 },
                ]
              : [],
          ),
        ["PlanBeta", "BudgetBeta", "Kick-off2024-05-01", "LaunchAlpha"],
        [],
      ],
      [
        "a meeting renamed",
        () =>
          shell.answer("list_meetings", ({ projectId }) =>
            projectId === "a"
              ? [{ id: "m1", projectId: "a", title: "Retro", date: "2024-05-01T09:00:00+02:00" }]
              : [],
          ),
        ["PlanBeta", "BudgetBeta", "Retro2024-05-01", "LaunchAlpha"],
        ["Kick-off2024-05-01"],
      ],
      [
        "a deadline gone",
        () => shell.answer("list_all_deadlines", () => []),
        ["PlanBeta", "BudgetBeta", "Retro2024-05-01"],
        ["LaunchAlpha"],
      ],
      [
        "a project renamed",
        () => shell.answer("list_projects", () => [project("a", "Alpha"), project("b", "Gamma")]),
        ["GammaCtrl+2", "PlanGamma", "BudgetGamma", "Retro2024-05-01"],
        ["BetaCtrl+2", "PlanBeta"],
      ],
    ];
    for (const [step, change, shown, gone] of steps) {
      change();
      await act(() => client.invalidateQueries());
      const view = await open();
      expect(options(), step).toEqual(expect.arrayContaining(shown));
      for (const text of gone) expect(options(), step).not.toContain(text);
      view.unmount();
    }
  });

  it("closes on a click of the scrim", async () => {
    const { onClose } = await openPalette();
    fireEvent.click(screen.getByTestId("palette-scrim"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("shows the ten-project hints Ctrl+1 to Ctrl+9 only", async () => {
    shell.answer("list_projects", () =>
      Array.from({ length: 10 }, (_, index) => project(`p${index}`, `P${index}`)),
    );
    await openPalette();
    const group = [...document.querySelectorAll("[cmdk-group]")].find(
      (element) => element.querySelector("[cmdk-group-heading]")?.textContent === "Projects",
    ) as HTMLElement;
    const hints = within(group)
      .getAllByRole("option")
      .map((option) => option.querySelector("kbd")?.textContent ?? null);
    expect(hints).toEqual([
      "Ctrl+1",
      "Ctrl+2",
      "Ctrl+3",
      "Ctrl+4",
      "Ctrl+5",
      "Ctrl+6",
      "Ctrl+7",
      "Ctrl+8",
      "Ctrl+9",
      null,
    ]);
  });

  // The list library filtering and sorting every item itself gives the items of each group; it
  // leaves its groups in place, where the palette orders them by their best score.
  function libraryOrder(groups: PaletteGroup[], query: string) {
    const view = render(
      <Command
        loop
        filter={(value, search) => defaultFilter(value.split("\u0001")[1] ?? value, search)}
      >
        <Command.Input />
        <Command.List>
          {groups.map((group) => (
            <Command.Group key={group.heading} heading={group.heading}>
              {group.items.map((item) => (
                <Command.Item key={item.key} value={`${item.key}\u0001${item.match}`}>
                  {item.text}
                </Command.Item>
              ))}
            </Command.Group>
          ))}
        </Command.List>
      </Command>,
    );
    fireEvent.change(view.container.querySelector("input")!, { target: { value: query } });
    const shown = [...view.container.querySelectorAll("[cmdk-group]")]
      .filter((group) => group.querySelector("[cmdk-item]"))
      .map((group) => [
        group.querySelector("[cmdk-group-heading]")!.textContent,
        ...[...group.querySelectorAll("[cmdk-item]")].map((item) => item.textContent),
      ]);
    view.unmount();
    return shown;
  }

  it("shows the groups and items in the order the list library gives them", async () => {
    const projects = ["Alpha", "Beta", "Garden", "Meet ups"].map((name, i) =>
      project(`p${i}`, name),
    );
    // One record of each kind per project, two of them with the same title; few enough that
    // every row is drawn.
    const titles = ["Plan", "Meeting notes", "Alphabet plan", "Plan"];
    const records = (kind: string) =>
      titles.map((title, i) => ({ id: `${kind}${i}`, projectId: `p${i}`, title, name: title }));
    const meetings = records("m").map((m, i) => ({ ...m, date: `2024-0${(i % 9) + 1}-0${i + 1}` }));
    shell.answer("list_projects", () => projects);
    shell.answer("list_wiki_pages", ({ projectId }) =>
      records("w")
        .filter((page) => page.projectId === projectId)
        .map((page) => ({ ...page, parentPageId: null, position: 1 })),
    );
    shell.answer("list_meetings", ({ projectId }) =>
      meetings.filter((meeting) => meeting.projectId === projectId),
    );
    shell.answer("list_all_deadlines", () =>
      records("d").map((d) => ({ ...d, date: "2024-06-01", done: false })),
    );
    await openPalette();
    const groups = buildPaletteGroups({
      projects,
      wikiPages: records("w"),
      meetings,
      deadlines: records("d"),
    });
    const paletteOrder = () =>
      [...document.querySelectorAll("[cmdk-group]")]
        .filter((group) => group.querySelector("[cmdk-item]"))
        .map((group) => [
          group.querySelector("[cmdk-group-heading]")!.textContent,
          ...[...group.querySelectorAll("[cmdk-item]")].map(
            (item) => item.querySelector("span")!.textContent,
          ),
        ]);
    for (const query of [
      "",
      "pla",
      "plan",
      "meeting",
      "alpha",
      "go to",
      "me up",
      "p-a",
      "2024-03",
      "zzz",
    ]) {
      type(query);
      const best = (shown: (string | null)[]) =>
        Math.max(
          ...groups
            .find((group) => group.heading === shown[0])!
            .items.filter((item) => shown.includes(item.text))
            .map((item) => (query ? defaultFilter(item.match.trimEnd(), query) : 1)),
        );
      const expected = libraryOrder(groups, query).sort((a, b) => best(b) - best(a));
      expect(paletteOrder(), query).toEqual(expected);
    }
  });

  it("draws only the rows near the view and reaches every item by the keys", async () => {
    shell.answer("list_all_deadlines", () =>
      Array.from({ length: 300 }, (_, i) => ({
        id: `d${i}`,
        projectId: "a",
        name: `Due ${i}`,
        date: "2024-06-01",
        done: false,
      })),
    );
    await openPalette();
    const drawn = screen.getAllByRole("option").length;
    expect(drawn).toBeLessThan(60);
    const highlighted = () =>
      screen
        .getAllByRole("option")
        .find((option) => option.getAttribute("aria-selected") === "true")
        ?.querySelector("span")?.textContent;
    for (let step = 0; step < 40; step += 1) fireEvent.keyDown(input(), { key: "ArrowDown" });
    // Two projects, one page, one meeting, then the deadlines.
    expect(highlighted()).toBe("Due 36");
    fireEvent.keyDown(input(), { key: "End" });
    expect(highlighted()).toBe("Go to Settings");
    fireEvent.keyDown(input(), { key: "ArrowUp" });
    fireEvent.keyDown(input(), { key: "ArrowUp" });
    fireEvent.keyDown(input(), { key: "ArrowUp" });
    fireEvent.keyDown(input(), { key: "ArrowUp" });
    expect(highlighted()).toBe("Due 299");
    fireEvent.keyDown(input(), { key: "Enter" });
    expect(useNavigation.getState()).toMatchObject({
      selectedSection: "deadlines",
      selectedPageId: "d299",
    });
  });
});
