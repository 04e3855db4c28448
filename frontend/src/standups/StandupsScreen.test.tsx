import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import { registerBlockComponents } from "../editor/blockRegistry";
import { formatDay, fullDate, today } from "../frame/dates";
import { useHeaderActions } from "../frame/main/headerSlots";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { editorBlockComponents } from "../editor";
import { installFakeNodeCore, type FakeNodeCore } from "../editor/testing/fakeNodeCore";
import { treeClient } from "../editor/testing/renderTree";
import { withClient } from "../tasks/testing/render";
import { dateFieldValue, typeDate } from "../controls/testing/dateField";
import { NOT_A_STANDUP_DAY, StandupsScreen } from "./StandupsScreen";

interface WireStandup {
  id: string;
  projectId: string;
  day: string;
  createdAt: string;
  updatedAt: string;
}

let core: FakeNodeCore;
let standups: WireStandup[];

const shift = (days: number) => {
  const date = new Date();
  date.setDate(date.getDate() + days);
  return formatDay(date);
};

function renderScreen(days: string[], selectedPageId: string | null = null) {
  core = installFakeNodeCore();
  standups = days.map((day, i) => ({
    id: `s${i}`,
    projectId: "p1",
    day,
    createdAt: "2025-01-01T00:00:00Z",
    updatedAt: "2025-01-01T00:00:00Z",
  }));
  let next = 1;
  core.on("list_standups", () =>
    standups.filter((s) => s.projectId === "p1").sort((a, b) => (a.day < b.day ? 1 : -1)),
  );
  core.on("get_standup_day", ({ projectId, day }) => {
    return standups.find((s) => s.projectId === projectId && s.day === day) ?? null;
  });
  core.on("create_standup", ({ projectId, day }) => {
    if (String(day) > today()) throw `${String(day)} has not happened yet`;
    if (standups.some((s) => s.projectId === projectId && s.day === day)) throw "already exists";
    const made = {
      ...standups[0],
      id: `new${next++}`,
      projectId: String(projectId),
      day: String(day),
    };
    standups.push(made);
    return made;
  });
  core.on("delete_standup", ({ id }) => {
    if (!standups.some((s) => s.id === id)) throw "not found";
    standups = standups.filter((s) => s.id !== id);
    return null;
  });
  registerBlockComponents(editorBlockComponents);
  useNavigation.setState({
    ...initialNavigationState(),
    selectedProjectId: "p1",
    selectedSection: "standups",
    selectedPageId,
    sectionPages: { standups: selectedPageId },
  });
  const Wrapper = withClient(treeClient());
  return render(
    <Wrapper>
      <StandupsScreen projectId="p1" />
    </Wrapper>,
  );
}

async function pickDay(day: string) {
  await typeDate("Standup for", day);
  await userEvent.keyboard("{Enter}");
}
const groupsText = () =>
  screen.queryAllByRole("region").map((region) => [
    region.getAttribute("aria-label"),
    within(region)
      .queryAllByRole("button")
      .filter((b) => !b.getAttribute("aria-label")?.startsWith("Delete"))
      .map((b) => b.textContent),
  ]);

beforeEach(() => localStorage.clear());

describe("the list", () => {
  it("groups by month newest first, each month's days newest first", async () => {
    renderScreen(["2024-02-28", "2024-03-01", "2024-03-05"]);
    await waitFor(() =>
      expect(groupsText()).toEqual([
        ["March 2024", [fullDate("2024-03-05"), fullDate("2024-03-01")]],
        ["February 2024", [fullDate("2024-02-28")]],
      ]),
    );
    expect(fullDate("2024-03-05")).toBe("Tuesday, March 5, 2024");
  });

  it("lists an unreadable day last, without a way to open it", async () => {
    renderScreen(["2024-03-05", "2024-02-30"]);
    const region = await screen.findByRole("region", { name: "Date unreadable" });
    expect(within(region).getByText("2024-02-30").tagName).toBe("SPAN");
    expect(
      within(region)
        .getAllByRole("button")
        .map((b) => b.getAttribute("aria-label")),
    ).toEqual(["Delete 2024-02-30"]);
  });

  it("shows no pane for a selected page that is not a day one can write for", async () => {
    for (const selected of ["s0", shift(1), "0999-12-31"]) {
      const view = renderScreen(["2024-03-05"], selected);
      await screen.findByRole("region", { name: "March 2024" });
      expect(screen.queryByRole("complementary")).toBeNull();
      view.unmount();
    }
  });

  it("deletes only after Yes, and shows a refusal under the list", async () => {
    const user = userEvent.setup();
    renderScreen(["2024-03-05", "2024-03-01"]);
    const label = fullDate("2024-03-05");
    await user.click(await screen.findByRole("button", { name: `Delete ${label}` }));
    await user.click(screen.getByRole("button", { name: "No" }));
    expect(core.sent("delete_standup")).toEqual([]);
    await user.click(screen.getByRole("button", { name: `Delete ${label}` }));
    await user.click(screen.getByRole("button", { name: "Yes" }));
    await waitFor(() => expect(groupsText()).toEqual([["March 2024", [fullDate("2024-03-01")]]]));
    core.refuse("delete_standup", "disk full");
    await user.click(screen.getByRole("button", { name: `Delete ${fullDate("2024-03-01")}` }));
    await user.click(screen.getByRole("button", { name: "Yes" }));
    expect((await screen.findByRole("alert")).textContent).toBe("disk full");
    expect(groupsText()).toEqual([["March 2024", [fullDate("2024-03-01")]]]);
  });
});

describe("the list of years of stand-ups", () => {
  const DAY = 86400000;
  const dayBefore = (n: number) =>
    new Date(Date.UTC(2024, 5, 30) - n * DAY).toISOString().slice(0, 10);
  const days = Array.from({ length: 600 }, (_, i) => dayBefore(i));
  const pane = () => screen.getByTestId("screen-standups").firstElementChild as HTMLElement;
  const rowOf = (day: string) =>
    screen.queryByRole("button", { name: fullDate(day) }) ??
    screen.queryByRole("button", { name: `Delete ${fullDate(day)}` });
  // The rows drawn and those standing in as room, in rows.
  const listRows = () => {
    let rows = pane().querySelectorAll("[data-standup]").length;
    for (const gap of pane().querySelectorAll<HTMLElement>("div[aria-hidden]"))
      rows += parseFloat(gap.style.height) / 42;
    return rows;
  };

  it("draws the rows near the view at the height of all, the open and the focused row wherever they are", async () => {
    renderScreen(days, dayBefore(300));
    await screen.findByRole("button", { name: fullDate(dayBefore(0)) });
    expect(pane().querySelectorAll("[data-standup]").length).toBeLessThan(200);
    expect(listRows()).toBe(600);
    // Every month keeps its label, whether or not its rows are drawn.
    expect(screen.getAllByRole("region").length).toBe(new Set(days.map((d) => d.slice(0, 7))).size);
    expect(rowOf(dayBefore(300))?.getAttribute("aria-current")).toBe("true");
    expect(rowOf(dayBefore(250))).toBeNull();

    const held = rowOf(dayBefore(5))!;
    held.focus();
    pane().scrollTop = 25000;
    fireEvent.scroll(pane());
    await waitFor(() => expect(rowOf(dayBefore(599))).not.toBeNull());
    expect(rowOf(dayBefore(40))).toBeNull();
    expect(document.activeElement).toBe(held);
    expect(rowOf(dayBefore(300))?.getAttribute("aria-current")).toBe("true");
    expect(listRows()).toBe(600);

    held.blur();
    pane().scrollTop = 0;
    fireEvent.scroll(pane());
    await waitFor(() => expect(rowOf(dayBefore(30))).not.toBeNull());
    expect(rowOf(dayBefore(599))).toBeNull();
  });
});

describe("the day pane", () => {
  it("writes today's standup from the header, with a first note to write in", async () => {
    const user = userEvent.setup();
    renderScreen([]);
    expect(await screen.findByText("No standups yet \u2014 write today's.")).toBeTruthy();
    const action = useHeaderActions.getState().actions[0];
    expect([action.id, action.label, action.title]).toEqual([
      "new-standup",
      "Today's standup",
      "Write today's standup",
    ]);
    act(() => action.onClick());
    expect(dateFieldValue("Standup for")).toBe(today());
    expect(await screen.findByText("Nothing written for this day yet.")).toBeTruthy();
    const write = screen.getByRole("button", { name: "Write this day's standup" });
    fireEvent.click(write);
    fireEvent.click(write);
    const add = await screen.findByRole("button", { name: "+ Add note" });
    expect(core.sent("create_standup")).toEqual([{ projectId: "p1", day: today() }]);
    expect(screen.queryByRole("alert")).toBeNull();
    const month = new Date().toLocaleDateString(undefined, { month: "long", year: "numeric" });
    await waitFor(() => expect(groupsText()).toEqual([[month, [fullDate(today())]]]));
    expect(
      screen.getByRole("button", { name: fullDate(today()) }).getAttribute("aria-current"),
    ).toBe("true");

    // The day's first note is made with it, and takes the caret.
    await waitFor(() =>
      expect(core.nodes.map((n) => [n.type, n.contextType])).toEqual([
        ["urn:qd:node:standup-block", "standup"],
        ["urn:qd:node:standup-content-group", "standup"],
      ]),
    );
    expect(core.nodes[0].contextId).toBe("new1");
    await waitFor(() => expect(document.activeElement?.closest(".ProseMirror")).not.toBeNull());
    await user.click(add);
    await waitFor(() => expect(core.nodes).toHaveLength(4));
  });

  it("moves only to a whole typed day, on Enter or on leaving the field, and refuses a future or too early one until then", async () => {
    const user = userEvent.setup();
    renderScreen(["2024-03-05"], "2024-03-05");
    await screen.findByRole("button", { name: "+ Add note" });
    const visited: (string | null)[] = [];
    const stop = useNavigation.subscribe((state) => {
      if (visited.at(-1) !== state.selectedPageId) visited.push(state.selectedPageId);
    });
    for (const typed of [shift(1), "0999-12-31"]) {
      await typeDate("Standup for", typed);
      expect(screen.getByRole("button", { name: "+ Add note" })).toBeTruthy();
      await user.keyboard("{Enter}");
      expect(screen.getByText(NOT_A_STANDUP_DAY)).toBeTruthy();
      expect(screen.queryByRole("button", { name: "+ Add note" })).toBeNull();
      await user.click(screen.getByText("Standup for"));
      expect(dateFieldValue("Standup for")).toBe("2024-03-05");
      expect(screen.queryByText(NOT_A_STANDUP_DAY)).toBeNull();
    }
    await typeDate("Standup for", "2023-11-24");
    expect(visited).toEqual([]);
    await user.keyboard("{Enter}");
    expect(visited).toEqual(["2023-11-24"]);
    expect(await screen.findByText("Nothing written for this day yet.")).toBeTruthy();
    await typeDate("Standup for", "2024-02-29");
    await user.click(screen.getByText("Standup for"));
    expect(visited).toEqual(["2023-11-24", "2024-02-29"]);
    stop();
    await user.click(screen.getByRole("button", { name: fullDate("2024-03-05") }));
    expect(dateFieldValue("Standup for")).toBe("2024-03-05");
  });

  it("shows the core's refusal for that day only, until another creation starts", async () => {
    const user = userEvent.setup();
    renderScreen([], "2024-03-05");
    core.refuse("create_standup", "a standup belongs to a project");
    await user.click(await screen.findByRole("button", { name: "Write this day's standup" }));
    expect((await screen.findByRole("alert")).textContent).toBe("a standup belongs to a project");
    await pickDay("2024-03-04");
    await screen.findByText("Nothing written for this day yet.");
    expect(screen.queryByRole("alert")).toBeNull();
    await pickDay("2024-03-05");
    expect((await screen.findByRole("alert")).textContent).toBe("a standup belongs to a project");
    core.accept("create_standup");
    await user.click(screen.getByRole("button", { name: "Write this day's standup" }));
    await screen.findByRole("button", { name: "+ Add note" });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("closes on its close button", async () => {
    const user = userEvent.setup();
    renderScreen(["2024-03-05"], "2024-03-05");
    await user.click(await screen.findByRole("button", { name: "Close" }));
    expect(screen.queryByRole("complementary")).toBeNull();
    expect(useNavigation.getState().selectedPageId).toBeNull();
  });
});
