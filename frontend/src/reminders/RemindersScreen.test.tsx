import { act, configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { useHeaderActions, useHeaderContent, useHeaderSearch } from "../frame/main/headerSlots";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { testClient, withClient } from "../tasks/testing/render";
import { RemindersScreen } from "./RemindersScreen";
import { clearDate, dateFieldValue, typeDate } from "../controls/testing/dateField";

interface ReminderRecord {
  id: string;
  projectId?: string;
  contextId?: string;
  contextType?: string;
  message: string;
  triggerAt: string;
  dismissed: boolean;
  createdAt: string;
}

// A whole screen renders here; on a busy machine its first answer may take longer than a second.
configure({ asyncUtilTimeout: 5000 });

let core: CommandShell;
let stored: ReminderRecord[];
beforeAll(() => {
  core = installCommandShell();
});
beforeEach(() => {
  core.calls.length = 0;
  stored = [];
  useNavigation.setState({ ...initialNavigationState(), selectedSection: "reminders" });
  useHeaderSearch.getState().disable();
  core.answer("get_due_windows", () => ({ reminderDays: 7, deadlineDays: 7 }));
  core.answer("list_reminders", () => stored);
  core.answer("list_projects", () => [
    { id: "p1", name: "Apollo", imageDataUrl: "", sections: [], createdAt: "", updatedAt: "" },
  ]);
});

const DAY = 86_400_000;
const inDays = (days: number) => new Date(Date.now() + days * DAY).toISOString();

function record(fields: Partial<ReminderRecord> & { id: string }): ReminderRecord {
  return {
    message: fields.id,
    triggerAt: inDays(1),
    dismissed: false,
    createdAt: "2030-01-01T00:00:00Z",
    ...fields,
  };
}

function show() {
  const Wrapper = withClient(testClient());
  function Header() {
    return <div data-testid="header">{useHeaderContent((s) => s.content)}</div>;
  }
  render(
    <Wrapper>
      <Header />
      <RemindersScreen />
    </Wrapper>,
  );
}

const header = () => within(screen.getByTestId("header"));
const cardsOf = (group: string) =>
  within(screen.getByRole("region", { name: group }))
    .getAllByRole("button", { pressed: false })
    .map((b) => b.getAttribute("aria-label"));

describe("the reminder groups", () => {
  it("page 45 reminders in steps of 20", async () => {
    stored = Array.from({ length: 45 }, (_, i) =>
      record({ id: `r${String(i).padStart(2, "0")}`, triggerAt: inDays(30 + i) }),
    );
    show();
    const more = await screen.findByRole("button", { name: "Show 20 more (25 left)" });
    expect(cardsOf("Upcoming")).toHaveLength(20);
    fireEvent.click(more);
    expect(cardsOf("Upcoming")).toHaveLength(40);
    fireEvent.click(screen.getByRole("button", { name: "Show 5 more (5 left)" }));
    expect(cardsOf("Upcoming")).toHaveLength(45);
    expect(screen.queryByRole("button", { name: /^Show / })).toBeNull();
    expect(cardsOf("Upcoming")[44]).toBe("r44");
  });

  it("sort by the window, hide dismissed ones until asked, and count what the search finds", async () => {
    stored = [
      record({ id: "late", message: "pay rent", triggerAt: inDays(-1) }),
      record({ id: "six", message: "call Ann", triggerAt: inDays(6) }),
      record({ id: "eight", message: "call Bob", triggerAt: inDays(8) }),
      record({ id: "gone1", message: "old call", triggerAt: inDays(-3), dismissed: true }),
      record({ id: "gone2", message: "", triggerAt: inDays(-2), dismissed: true }),
    ];
    show();
    expect(await screen.findByText("Due (\u22647d)")).toBeTruthy();
    expect(cardsOf("Overdue")).toEqual(["pay rent"]);
    expect(cardsOf("Due")).toEqual(["call Ann"]);
    expect(cardsOf("Upcoming")).toEqual(["call Bob"]);
    expect(screen.queryByRole("region", { name: "Dismissed" })).toBeNull();

    fireEvent.click(header().getByRole("button", { name: "Dismissed (2)" }));
    expect(cardsOf("Dismissed")).toEqual(["No message", "old call"]);
    expect(screen.getByText("old call").className).toContain("line-through");

    act(() => useHeaderSearch.getState().setQuery("CALL"));
    await waitFor(() =>
      expect(
        header()
          .getAllByRole("button")
          .map((b) => b.textContent),
      ).toEqual(["Overdue (0)", "Due (1)", "Upcoming (1)", "Dismissed (1)"]),
    );
    act(() => useHeaderSearch.getState().setQuery("zebra"));
    expect(await screen.findByText("No reminders in the selected filters")).toBeTruthy();
    expect(
      header()
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["Overdue (0)", "Due (0)", "Upcoming (0)", "Dismissed (0)"]);
  });

  it("heads the Due group plainly and keeps it empty until the window is known", async () => {
    core.answer("get_due_windows", () => new Promise(() => {}));
    stored = [record({ id: "six", message: "call Ann", triggerAt: inDays(6) })];
    show();
    await screen.findByRole("region", { name: "Upcoming" });
    expect(screen.queryByRole("region", { name: "Due" })).toBeNull();
    expect(header().getByRole("button", { name: "Due (0)" })).toBeTruthy();
  });
});

describe("the create panel", () => {
  it("files a reminder of no project and no place, and stays quiet without a time", async () => {
    core.answer("create_reminder", (args) => record({ id: "new", message: String(args.message) }));
    show();
    await screen.findByText("No reminders in the selected filters");
    act(() =>
      useHeaderActions
        .getState()
        .actions.find((a) => a.id === "new-reminder")!
        .onClick(),
    );
    const message = await screen.findByPlaceholderText("What to remember…");
    // It starts at tomorrow 09:00, as a block's reminder does.
    const tomorrow = new Date();
    tomorrow.setDate(tomorrow.getDate() + 1);
    const two = (n: number) => String(n).padStart(2, "0");
    expect(dateFieldValue("Reminder time")).toBe(
      `${tomorrow.getFullYear()}-${two(tomorrow.getMonth() + 1)}-${two(tomorrow.getDate())}`,
    );
    await clearDate("Reminder time");
    expect(screen.queryByRole("button", { name: /Add/ })).toBeNull();
    fireEvent.keyDown(message, { key: "Enter" });
    expect(core.commandsNamed("create_reminder")).toEqual([]);

    await typeDate("Reminder time", "2031-05-04T09:00");
    expect((screen.getByLabelText("Project") as HTMLSelectElement).value).toBe("");
    // Enter adds from the time field as from the message.
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(screen.queryByTestId("create-panel")).toBeNull());
    expect(core.commandsNamed("create_reminder")).toEqual([
      {
        projectId: "",
        nodeId: "",
        contextId: "",
        contextType: "",
        message: "",
        triggerAtIso: new Date(2031, 4, 4, 9, 0).toISOString(),
      },
    ]);
  });
});

describe("the reminder pane", () => {
  const STORED_TIME = "2031-05-04T09:30:00.123456+02:00";

  async function openTaskReminder() {
    stored = [
      record({
        id: "r1",
        message: "check build",
        triggerAt: STORED_TIME,
        contextType: "task",
        contextId: "k1",
      }),
    ];
    core.answer("update_reminder", (args) =>
      record({ id: "r1", message: String(args.message), triggerAt: String(args.triggerAtIso) }),
    );
    show();
    fireEvent.click(await screen.findByRole("button", { name: "check build" }));
    await screen.findByLabelText("Message");
  }

  it("keeps a typed message when another reminder is opened, until it is put back", async () => {
    stored = [record({ id: "r1", message: "check build" }), record({ id: "r2", message: "call" })];
    show();
    const open = async (name: string, id: string) => {
      fireEvent.click(await screen.findByRole("button", { name }));
      await waitFor(() => expect(useNavigation.getState().selectedPageId).toBe(id));
      return screen.findByLabelText("Message") as Promise<HTMLInputElement>;
    };
    fireEvent.change(await open("check build", "r1"), { target: { value: "check the build" } });
    expect((await open("call", "r2")).value).toBe("call");
    const back = await open("check build", "r1");
    expect(back.value).toBe("check the build");
    fireEvent.keyDown(back, { key: "Escape" });
    await open("call", "r2");
    expect((await open("check build", "r1")).value).toBe("check build");
    expect(core.commandsNamed("update_reminder")).toEqual([]);
  });

  it("keeps the stored time text when only the message changed", async () => {
    await openTaskReminder();
    fireEvent.change(screen.getByLabelText("Message"), { target: { value: "check the build" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(core.commandsNamed("update_reminder")).toHaveLength(1));
    expect(core.commandsNamed("update_reminder")[0]).toEqual({
      id: "r1",
      message: "check the build",
      triggerAtIso: STORED_TIME,
    });
  });

  it("sends an edited time as UTC, and refuses an empty one", async () => {
    await openTaskReminder();
    await clearDate("When");
    expect(screen.getByRole("alert").textContent).toBe("A reminder needs a time.");
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);

    await typeDate("When", "2031-06-01T08:15");
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(core.commandsNamed("update_reminder")).toHaveLength(1));
    expect(core.commandsNamed("update_reminder")[0]!.triggerAtIso).toBe(
      new Date(2031, 5, 1, 8, 15).toISOString(),
    );
  });

  it("goes to a task without a project in the personal tasks section", async () => {
    await openTaskReminder();
    fireEvent.click(screen.getByRole("button", { name: "Go to source" }));
    expect(useNavigation.getState()).toMatchObject({
      selectedProjectId: null,
      selectedSection: "tasks",
      selectedTaskId: "k1",
    });
  });

  it("marks done, restores and deletes after asking", async () => {
    core.answer("dismiss_reminder", () => {
      stored = stored.map((r) => ({ ...r, dismissed: true }));
      return null;
    });
    core.answer("undismiss_reminder", () => {
      throw "not found";
    });
    core.answer("delete_reminder", () => {
      stored = [];
      return null;
    });
    await openTaskReminder();
    fireEvent.click(screen.getByRole("button", { name: "Mark done" }));
    fireEvent.click(await screen.findByRole("button", { name: "Restore" }));
    expect(await screen.findByText("not found")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Delete reminder" }));
    expect(screen.getByText("Delete reminder?")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Yes" }));
    await waitFor(() => expect(screen.queryByLabelText("Message")).toBeNull());
    expect(core.commandsNamed("delete_reminder")).toEqual([{ id: "r1" }]);
    expect(useNavigation.getState().selectedPageId).toBeNull();
  });
});

describe("a double click on a card", () => {
  it("opens the pane without its second click acting on what opened under the pointer", async () => {
    stored = [record({ id: "r1", message: "call Ann", triggerAt: inDays(2) })];
    core.answer("dismiss_reminder", () => null);
    show();
    fireEvent.click(await screen.findByRole("button", { name: "call Ann" }), { detail: 1 });
    const markDone = await screen.findByRole("button", { name: "Mark done" });
    fireEvent.click(markDone, { detail: 2 });
    fireEvent.click(screen.getByRole("button", { name: "Delete reminder" }), { detail: 1 });
    fireEvent.click(screen.getByRole("button", { name: "Yes" }), { detail: 2 });
    expect([core.commandsNamed("dismiss_reminder"), core.commandsNamed("delete_reminder")]).toEqual(
      [[], []],
    );

    fireEvent.click(screen.getByRole("button", { name: "No" }), { detail: 1 });
    fireEvent.click(markDone, { detail: 1 });
    await waitFor(() => expect(core.commandsNamed("dismiss_reminder")).toEqual([{ id: "r1" }]));
  });
});
