import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, onTestFinished } from "vitest";
import { formatDay, localDay, today } from "../frame/dates";
import { useHeaderActions, useHeaderSearch } from "../frame/main/headerSlots";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { testClient, withClient } from "../tasks/testing/render";
import { MeetingsSection } from "./MeetingsSection";
import { fakeMeetings, wireNote, type FakeMeetings, type WireNote } from "./testing/fakeMeetings";
import { dateFieldValue, typeDate } from "../controls/testing/dateField";
import { scrollablePage } from "../frame/shared/testing/scrollablePage";

let core: FakeMeetings;

function dayFrom(offset: number): string {
  const now = new Date();
  return formatDay(localDay(now.getFullYear(), now.getMonth() + 1, now.getDate() + offset));
}

function renderSection(notes: WireNote[], selectedPageId: string | null = null) {
  core = fakeMeetings(notes);
  useNavigation.setState({
    ...initialNavigationState(),
    selectedProjectId: "p1",
    selectedSection: "meetings",
    selectedPageId,
    sectionPages: { meetings: selectedPageId },
  });
  const Wrapper = withClient(testClient());
  return render(
    <Wrapper>
      <MeetingsSection projectId="p1" />
    </Wrapper>,
  );
}

/** The groups of the list as drawn: each label with the titles of its cards. */
const groupsShown = () =>
  screen.queryAllByRole("region").map((section) => [
    section.getAttribute("aria-label"),
    within(section)
      .queryAllByRole("button", { pressed: false })
      .concat(within(section).queryAllByRole("button", { pressed: true }))
      .map((b) => b.getAttribute("aria-label")),
  ]);

beforeEach(() => {
  useHeaderSearch.getState().disable();
});

describe("the meetings list", () => {
  it("says so when there are no notes, and when the search leaves none", async () => {
    renderSection([]);
    expect(await screen.findByText("No meetings yet")).toBeTruthy();
    expect(useHeaderActions.getState().actions.map((a) => [a.id, a.label])).toEqual([
      ["new-meeting", "New meeting"],
    ]);
  });

  it("filters by title as typed in the header and says when nothing matches", async () => {
    renderSection([wireNote("a", dayFrom(-1), { title: "Weekly Sync" })]);
    await screen.findByRole("button", { name: "Weekly Sync" });
    act(() => useHeaderSearch.getState().setQuery("xyz"));
    expect(await screen.findByText("No meetings match")).toBeTruthy();
    act(() => useHeaderSearch.getState().setQuery("SYNC"));
    expect(await screen.findByRole("button", { name: "Weekly Sync" })).toBeTruthy();
  });

  it("moves a note to its new group once the core has taken the picked day", async () => {
    const user = userEvent.setup();
    renderSection([wireNote("m", dayFrom(-2), { title: "Retro" })], "m");
    await screen.findByTestId("meeting-view");
    expect(groupsShown()).toEqual([["Past", ["Retro"]]]);
    await user.click(screen.getByRole("button", { name: /^Meeting day/ }));
    await screen.findByRole("group", { name: "Day" });
    await typeDate("Day", dayFrom(3));
    // The core hears of the whole day only, once it is told.
    expect(core.sent("update_meeting")).toEqual([]);
    await user.keyboard("{Enter}");
    await waitFor(() => expect(groupsShown()).toEqual([["Upcoming", ["Retro"]]]));
    expect(core.sent("update_meeting").at(-1)).toEqual({
      id: "m",
      title: "Retro",
      dateIso: dayFrom(3),
    });
  });

  it("shows a refused delete under its card and keeps the card", async () => {
    const user = userEvent.setup();
    renderSection([wireNote("m", dayFrom(0), { title: "Standup" })]);
    await user.click(await screen.findByRole("button", { name: "Delete Standup" }));
    core.refuse.delete_meeting = "not found";
    await user.click(screen.getByRole("button", { name: "Yes" }));
    expect((await screen.findByRole("alert")).textContent).toBe("not found");
    expect(screen.getByRole("button", { name: "Standup" })).toBeTruthy();
  });

  it("deletes a note and closes it when it was open", async () => {
    const user = userEvent.setup();
    renderSection([wireNote("m", dayFrom(0), { title: "Standup" })], "m");
    await screen.findByTestId("meeting-view");
    await user.click(screen.getByRole("button", { name: "Delete Standup" }));
    await user.click(screen.getByRole("button", { name: "Yes" }));
    expect(await screen.findByText("No meetings yet")).toBeTruthy();
    expect(screen.queryByTestId("meeting-view")).toBeNull();
    expect(useNavigation.getState().selectedPageId).toBeNull();
  });
});

describe("a long list of meetings", () => {
  const count = 400;
  const title = (i: number) => `Meeting ${String(i).padStart(3, "0")}`;
  // Coming ones soonest first: the list's order is the notes' order here.
  const notes = () =>
    Array.from({ length: count }, (_, i) => wireNote(`m${i}`, dayFrom(i + 1), { title: title(i) }));
  const cardsDrawn = () =>
    screen
      .getAllByRole("button")
      .map((button) => button.getAttribute("aria-label") ?? "")
      .filter((label) => /^Meeting \d+$/.test(label));
  const gridHeight = () =>
    Number.parseFloat(
      (
        screen
          .getByRole("region", { name: "Upcoming" })
          .querySelector("[style*=height]") as HTMLElement
      ).style.height,
    );

  it("draws a slice in order at the height of the whole, and the open note is drawn", async () => {
    onTestFinished(scrollablePage());
    renderSection(notes(), "m300");
    await screen.findByTestId("meeting-view");
    const open = await screen.findByRole("button", { name: title(300), pressed: true });
    expect(open).toBeTruthy();
    const drawn = cardsDrawn();
    expect(drawn.length).toBeLessThan(count / 4);
    expect(drawn).toEqual([...drawn].sort());
    // Every row of cards keeps its room, drawn or not.
    expect(gridHeight()).toBeGreaterThan((count / 4) * 100);
  });

  it("keeps the focused card drawn while the list changes around it", async () => {
    renderSection(notes());
    const card = await screen.findByRole("button", { name: title(2) });
    act(() => card.focus());
    act(() => useHeaderSearch.getState().setQuery("Meeting 00"));
    await waitFor(() =>
      expect(cardsDrawn()).toEqual(Array.from({ length: 10 }, (_, i) => title(i))),
    );
    expect(document.activeElement?.getAttribute("aria-label")).toBe(title(2));
    act(() => useHeaderSearch.getState().setQuery(""));
    await waitFor(() => expect(cardsDrawn().length).toBeGreaterThan(10));
    expect(cardsDrawn().length).toBeLessThan(count / 4);
    expect(document.activeElement?.getAttribute("aria-label")).toBe(title(2));
  });
});

describe("the new meeting panel", () => {
  it("does nothing for a title of spaces, and offers no Add button for it", async () => {
    const user = userEvent.setup();
    renderSection([]);
    await screen.findByText("No meetings yet");
    act(() => useNavigation.getState().startCreate("meetings"));
    const title = await screen.findByRole("textbox", { name: "Meeting title" });
    expect(document.activeElement).toBe(title);
    await user.type(title, "   {Enter}");
    expect(screen.queryByRole("button", { name: /^Add/ })).toBeNull();
    expect(core.sent("create_meeting")).toEqual([]);
    expect(screen.getByTestId("create-panel")).toBeTruthy();
  });

  it("creates a note for today, opens it and closes; a refusal leaves the panel as typed", async () => {
    const user = userEvent.setup();
    renderSection([]);
    await screen.findByText("No meetings yet");
    act(() => useNavigation.getState().startCreate("meetings"));
    const title = await screen.findByRole("textbox", { name: "Meeting title" });
    expect(dateFieldValue("Meeting day")).toBe(today());
    core.refuse.create_meeting = "disk full";
    await user.type(title, "  Kickoff {Enter}");
    await waitFor(() => expect(core.sent("create_meeting")).toHaveLength(1));
    expect(screen.getByTestId("create-panel")).toBeTruthy();
    expect((title as HTMLInputElement).value).toBe("  Kickoff ");
    delete core.refuse.create_meeting;
    await user.click(screen.getByRole("button", { name: /^Add/ }));
    await waitFor(() => expect(screen.queryByTestId("create-panel")).toBeNull());
    expect(core.sent("create_meeting").at(-1)).toEqual({
      projectId: "p1",
      title: "Kickoff",
      dateIso: today(),
    });
    expect(groupsShown()).toEqual([["Today", ["Kickoff"]]]);
    expect(useNavigation.getState().selectedPageId).toBe("new1");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Kickoff");
  });
});

describe("the note's title", () => {
  it("saves the trimmed title on Enter, and Escape puts the title back unsent", async () => {
    const user = userEvent.setup();
    renderSection([wireNote("m", dayFrom(0), { title: "Retro" })], "m");
    await user.click(await screen.findByRole("heading", { level: 1 }));
    const input = screen.getByRole("textbox", { name: "Meeting title" });
    await user.clear(input);
    await user.type(input, "Other{Escape}");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Retro");
    await user.click(screen.getByRole("heading", { level: 1 }));
    await user.clear(screen.getByRole("textbox", { name: "Meeting title" }));
    await user.type(screen.getByRole("textbox", { name: "Meeting title" }), "  Review {Enter}");
    await waitFor(() =>
      expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Review"),
    );
    expect(core.sent("update_meeting")).toEqual([
      { id: "m", title: "Review", dateIso: dayFrom(0) },
    ]);
  });
});
