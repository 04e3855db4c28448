import { act, configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { clearDate, dateFieldValue, typeDate } from "../controls/testing/dateField";
import { queryKeys } from "../frame/bridge";
import { formatDay } from "../frame/dates";
import { useHeaderActions, useHeaderSearch } from "../frame/main/headerSlots";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { testClient, withClient } from "../tasks/testing/render";
import { DeadlinesScreen } from "./DeadlinesScreen";
import type { DeadlineRecord } from "./testRecords";
import { deadlineRecord } from "./testRecords";
import { deadlineProblem } from "./screenModel";

// A whole screen renders here; on a busy machine its first answer may take longer than a second.
configure({ asyncUtilTimeout: 5000 });

let core: CommandShell;
let stored: DeadlineRecord[];
beforeAll(() => {
  core = installCommandShell();
});
beforeEach(() => {
  core.calls.length = 0;
  stored = [];
  useNavigation.setState({
    ...initialNavigationState(),
    selectedProjectId: "p1",
    selectedSection: "deadlines",
  });
  useHeaderSearch.getState().disable();
  core.answer("get_due_windows", () => ({ reminderDays: 7, deadlineDays: 7 }));
  core.answer("list_deadlines", () => stored);
  core.answer("list_all_deadlines", () => stored);
  core.answer("find_deadline_references", () => []);
});

/** The day `offset` days from today, as the core sends it back. */
function dayFromToday(offset: number): string {
  const date = new Date();
  date.setDate(date.getDate() + offset);
  return `${formatDay(date)}T00:00:00Z`;
}

function show() {
  const client = testClient();
  const Wrapper = withClient(client);
  render(
    <Wrapper>
      <DeadlinesScreen projectId="p1" />
    </Wrapper>,
  );
  return client;
}

const card = (name: string) => screen.getByRole("button", { name });
// The long lists look cards up by their label: working out the role and name of every element
// of a page of hundreds of cards takes jsdom seconds a query.
const cardNamed = (name: string) =>
  Array.from(document.querySelectorAll<HTMLButtonElement>("button[aria-label]")).find(
    (button) => button.getAttribute("aria-label") === name,
  ) ?? null;
const cardNames = () =>
  Array.from(document.querySelectorAll('button[aria-pressed="false"]')).map((button) =>
    button.getAttribute("aria-label"),
  );
const foundCard = (name: string) =>
  waitFor(() => {
    const found = cardNamed(name);
    expect(found).not.toBeNull();
    return found!;
  });
const dueOf = (name: string) => within(card(name)).getByTestId("deadline-due");

describe("deadlineProblem", () => {
  it.each([
    [{ name: "  ", date: "2031-05-04" }, "A deadline needs a name."],
    [{ name: "", date: "" }, "A deadline needs a name."],
    [{ name: "Launch", date: "" }, "A deadline needs a date."],
    [{ name: " Launch ", date: "2031-05-04" }, null],
  ])("%o gives %s", (values, problem) => {
    expect(deadlineProblem(values)).toBe(problem);
  });
});

describe("the deadline cards", () => {
  it("colour by the deadline window once it is known", async () => {
    let answerWindows: (value: unknown) => void = () => {};
    core.answer("get_due_windows", () => new Promise((resolve) => (answerWindows = resolve)));
    stored = [
      deadlineRecord({ id: "a", name: "Yesterday", date: dayFromToday(-1) }),
      deadlineRecord({ id: "b", name: "Today", date: dayFromToday(0) }),
      deadlineRecord({ id: "c", name: "Tomorrow", date: dayFromToday(1) }),
      deadlineRecord({ id: "d", name: "In seven", date: dayFromToday(7) }),
      deadlineRecord({ id: "e", name: "In eight", date: dayFromToday(8) }),
    ];
    show();
    await screen.findByRole("button", { name: "In eight" });
    // Before the window arrives only the overdue one has a colour of its own.
    expect(dueOf("In seven").className).toContain("text-neutral-400");
    expect(dueOf("Yesterday").className).toContain("text-red-400");

    act(() => answerWindows({ reminderDays: 7, deadlineDays: 7 }));
    await waitFor(() => expect(dueOf("In seven").className).toContain("text-amber-400"));
    const table = [
      ["Yesterday", "1d overdue", "text-red-400"],
      ["Today", "Due today", "text-amber-400"],
      ["Tomorrow", "Tomorrow", "text-amber-400"],
      ["In seven", "7d left", "text-amber-400"],
      ["In eight", "8d left", "text-neutral-400"],
    ];
    for (const [name, label, colour] of table) {
      expect([name, dueOf(name!).textContent, dueOf(name!).className]).toEqual([
        name,
        label,
        expect.stringContaining(colour!),
      ]);
    }
  });

  it("lists done deadlines latest first behind a toggle that counts only the matching ones", async () => {
    stored = [
      deadlineRecord({ id: "1", name: "First", date: "2030-01-01T00:00:00Z", done: true }),
      deadlineRecord({ id: "2", name: "Open one", date: "2030-02-01T00:00:00Z" }),
      deadlineRecord({ id: "3", name: "Second", date: "2030-03-01T00:00:00Z", done: true }),
      deadlineRecord({
        id: "4",
        name: "Third",
        date: "2030-04-01T00:00:00Z",
        done: true,
        description: "mentions budget",
      }),
    ];
    show();
    const toggle = await screen.findByRole("button", { name: "Done (3)" });
    expect(toggle.getAttribute("aria-expanded")).toBe("false");
    expect(screen.queryByRole("button", { name: "Third" })).toBeNull();

    fireEvent.click(toggle);
    const doneCards = screen
      .getAllByRole("button", { pressed: false })
      .map((b) => b.getAttribute("aria-label"))
      .filter((name) => name !== "Open one");
    expect(doneCards).toEqual(["Third", "Second", "First"]);

    act(() => useHeaderSearch.getState().setQuery("BUDGET"));
    expect(await screen.findByRole("button", { name: "Done (1)" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Open one" })).toBeNull();

    act(() => useHeaderSearch.getState().setQuery("nothing like it"));
    expect(await screen.findByText("No deadlines match")).toBeTruthy();
  });
});

describe("a long list of deadlines", () => {
  it("draws only the first cards in their order, and the search reaches the last", async () => {
    const count = 300;
    const name = (i: number) => `Deadline ${String(i).padStart(3, "0")}`;
    stored = Array.from({ length: count }, (_, i) =>
      deadlineRecord({ id: `d${i}`, name: name(i), date: dayFromToday(i) }),
    );
    show();
    await foundCard(name(0));
    const drawn = cardNames();
    expect(drawn.length).toBeLessThan(count);
    expect(drawn).toEqual(Array.from({ length: drawn.length }, (_, i) => name(i)));
    expect(cardNamed(name(count - 1))).toBeNull();

    act(() => useHeaderSearch.getState().setQuery(name(count - 1)));
    await foundCard(name(count - 1));
    act(() => useHeaderSearch.getState().setQuery(""));
    await waitFor(() => expect(cardNamed(name(count - 1))).toBeNull());
  });
});

describe("the focus on a deadline card", () => {
  it.each([
    ["a short", 5],
    ["a long", 300],
  ])("stays on its deadline as %s list changes, and leaves once it is gone", async (_, count) => {
    const name = (i: number) => `Deadline ${String(i).padStart(3, "0")}`;
    const record = (i: number) =>
      deadlineRecord({ id: `d${i}`, name: name(i), date: dayFromToday(i + 1) });
    stored = Array.from({ length: count }, (_, i) => record(i));
    const client = show();
    const reread = async (records: DeadlineRecord[]) => {
      stored = records;
      await act(() => client.invalidateQueries({ queryKey: queryKeys.deadlines("p1") }));
    };
    const focused = await foundCard(name(2));
    act(() => focused.focus());
    expect(document.activeElement).toBe(focused);

    // An earlier deadline comes first: the focused one is now the third card, still focused.
    await reread([
      deadlineRecord({ id: "first", name: "Sooner", date: dayFromToday(0) }),
      ...stored,
    ]);
    await foundCard("Sooner");
    expect(document.activeElement?.getAttribute("aria-label")).toBe(name(2));
    // Its card is drawn a place later, as the card it held before shows the one before it.
    expect(cardNames().slice(0, 4)).toEqual(["Sooner", name(0), name(1), name(2)]);

    await reread(stored.filter((record) => record.id !== "d2"));
    await waitFor(() => expect(cardNamed(name(2))).toBeNull());
    expect(document.activeElement).toBe(document.body);
  });
});

describe("the create panel", () => {
  it("adds only with a name and a date, trimming the name alone", async () => {
    core.answer("create_deadline", (args) =>
      deadlineRecord({
        id: "new",
        name: String(args.name),
        date: `${String(args.dateIso)}T00:00:00Z`,
      }),
    );
    show();
    await screen.findByText("No deadlines yet");
    const action = useHeaderActions.getState().actions.find((a) => a.id === "new-deadline");
    expect(action?.label).toBe("New deadline");
    act(() => action!.onClick());

    const name = await screen.findByPlaceholderText("Deadline name…");
    fireEvent.change(name, { target: { value: "   " } });
    await typeDate("Deadline date", "2031-05-04");
    expect(screen.queryByRole("button", { name: /Add/ })).toBeNull();
    fireEvent.keyDown(name, { key: "Enter" });

    fireEvent.change(name, { target: { value: "  Launch " } });
    await clearDate("Deadline date");
    expect(screen.queryByRole("button", { name: /Add/ })).toBeNull();
    fireEvent.keyDown(name, { key: "Enter" });
    expect(core.commandsNamed("create_deadline")).toEqual([]);

    await typeDate("Deadline date", "2031-05-04");
    fireEvent.change(screen.getByPlaceholderText("Description (optional)"), {
      target: { value: " why " },
    });
    // A click and a quick Enter before the first answer make one deadline.
    fireEvent.click(screen.getByRole("button", { name: "Add \u21b5" }));
    fireEvent.keyDown(name, { key: "Enter" });
    await waitFor(() => expect(screen.queryByTestId("create-panel")).toBeNull());
    expect(core.commandsNamed("create_deadline")).toEqual([
      { projectId: "p1", name: "Launch", dateIso: "2031-05-04", description: " why " },
    ]);
  });
});

describe("the deadline pane", () => {
  async function openLaunch() {
    stored = [
      deadlineRecord({ id: "d1", name: "Launch", date: "2031-05-04T00:00:00Z", description: "x" }),
    ];
    const client = show();
    fireEvent.click(await screen.findByRole("button", { name: "Launch" }));
    await screen.findByLabelText("Name");
    return client;
  }

  it("keeps what was typed when another deadline is opened, until it is saved or put back", async () => {
    let description = "x";
    stored = [
      deadlineRecord({ id: "d1", name: "Launch", date: "2031-05-04T00:00:00Z", description: "x" }),
      deadlineRecord({ id: "d2", name: "Review", date: "2031-05-06T00:00:00Z" }),
    ];
    core.answer("list_deadlines", () =>
      stored.map((d) => (d.id === "d1" ? { ...d, description } : d)),
    );
    core.answer("update_deadline", (args) => {
      description = String(args.description);
      return { ...stored[0], description };
    });
    show();
    const typed = () => (screen.getByLabelText("Description") as HTMLTextAreaElement).value;
    const open = async (name: string, id: string) => {
      fireEvent.click(await screen.findByRole("button", { name }));
      await waitFor(() => expect(useNavigation.getState().selectedPageId).toBe(id));
      return screen.findByLabelText("Description");
    };
    fireEvent.change(await open("Launch", "d1"), { target: { value: "typed, not saved" } });
    expect(typed()).toBe("typed, not saved");
    await open("Review", "d2");
    expect(typed()).toBe("");
    await open("Launch", "d1");
    expect(typed()).toBe("typed, not saved");
    expect(screen.getByRole("button", { name: "Save" })).toBeTruthy();

    // Put back with Escape: the stored text from then on.
    fireEvent.keyDown(screen.getByLabelText("Description"), { key: "Escape" });
    expect(typed()).toBe("x");
    await open("Review", "d2");
    await open("Launch", "d1");
    expect(typed()).toBe("x");

    // Saved: what is shown afterwards is what was stored.
    fireEvent.change(screen.getByLabelText("Description"), { target: { value: "kept" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByRole("button", { name: "Save" })).toBeNull());
    expect(core.commandsNamed("update_deadline")).toHaveLength(1);
    await open("Review", "d2");
    await open("Launch", "d1");
    expect(typed()).toBe("kept");
    expect(screen.queryByRole("button", { name: "Save" })).toBeNull();
  });

  it("offers Save only for a real change and says what is missing", async () => {
    await openLaunch();
    const name = screen.getByLabelText("Name");
    expect(dateFieldValue("Date")).toBe("2031-05-04");

    fireEvent.change(name, { target: { value: "  Launch  " } });
    expect(screen.queryByRole("button", { name: "Save" })).toBeNull();

    fireEvent.change(name, { target: { value: " " } });
    expect(screen.getByRole("alert").textContent).toBe("A deadline needs a name.");
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);

    fireEvent.change(name, { target: { value: "Launch v2" } });
    await clearDate("Date");
    expect(screen.getByRole("alert").textContent).toBe("A deadline needs a date.");

    // Escape puts the stored values back and leaves the pane open.
    const day = screen.getByRole("group", { name: "Date" }).querySelector('[data-type="day"]')!;
    fireEvent.keyDown(day, { key: "Escape" });
    expect((screen.getByLabelText("Name") as HTMLInputElement).value).toBe("Launch");
    expect(dateFieldValue("Date")).toBe("2031-05-04");
    expect(screen.queryByRole("button", { name: "Save" })).toBeNull();
    expect(useNavigation.getState().selectedPageId).toBe("d1");
  });

  it("saves the trimmed name with the typed day, and shows a refusal under the actions", async () => {
    core.answer("update_deadline", () => {
      throw "not found";
    });
    await openLaunch();
    fireEvent.change(screen.getByLabelText("Name"), { target: { value: " Go live " } });
    await typeDate("Date", "2031-06-01");
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByText("not found")).toBeTruthy();
    expect(core.commandsNamed("update_deadline")).toEqual([
      { id: "d1", name: "Go live", dateIso: "2031-06-01", description: "x" },
    ]);
    expect((screen.getByLabelText("Name") as HTMLInputElement).value).toBe(" Go live ");
  });

  it("moves a deadline marked done into Done from the answer alone", async () => {
    const client = await openLaunch();
    // The lists are not read again: the answer alone moves the card.
    core.answer("list_deadlines", () => new Promise(() => {}));
    core.answer("set_deadline_done", (args) =>
      deadlineRecord({
        id: "d1",
        name: "Launch",
        date: "2031-05-04T00:00:00Z",
        done: args.done === true,
      }),
    );
    client.setQueryData(
      queryKeys.allDeadlines(),
      stored.map((d) => ({ ...d })),
    );
    fireEvent.click(screen.getByRole("button", { name: "Mark done" }));
    expect(await screen.findByRole("button", { name: "Reopen" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Done (1)" })).toBeTruthy();
    expect(screen.queryByRole("heading", { name: "Open" })).toBeNull();
    expect(client.getQueryData<{ done: boolean }[]>(queryKeys.allDeadlines())?.[0]?.done).toBe(
      true,
    );
  });

  it("asks before deleting and closes once the deadline is gone", async () => {
    core.answer("delete_deadline", () => {
      stored = [];
      return null;
    });
    await openLaunch();
    fireEvent.click(screen.getByRole("button", { name: "Delete deadline" }));
    expect(screen.getByText("Delete deadline?")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "No" }));
    expect(core.commandsNamed("delete_deadline")).toEqual([]);

    fireEvent.click(screen.getByRole("button", { name: "Delete deadline" }));
    fireEvent.click(screen.getByRole("button", { name: "Yes" }));
    await waitFor(() => expect(screen.queryByLabelText("Name")).toBeNull());
    expect(core.commandsNamed("delete_deadline")).toEqual([{ id: "d1" }]);
    expect(useNavigation.getState().selectedPageId).toBeNull();
    expect(await screen.findByText("No deadlines yet")).toBeTruthy();
  });
});
