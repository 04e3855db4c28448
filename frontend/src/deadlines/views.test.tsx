import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { EditorContent, useEditor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import type { QueryClient } from "@tanstack/react-query";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { queryKeys } from "../frame/bridge";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { testClient, withClient } from "../tasks/testing/render";
import { remindersApi } from "./api";
import { DeadlineReferencesPanel } from "./DeadlineReferencesPanel";
import { deadlineMention, reminderMention } from "./mentions";
import type { Deadline } from "./model";
import { NewDeadlinePopover } from "./NewDeadlinePopover";
import { SetReminderPopover } from "./SetReminderPopover";
import { typeDate } from "../controls/testing/dateField";

let core: CommandShell;
beforeAll(() => {
  core = installCommandShell();
});
beforeEach(() => {
  core.calls.length = 0;
  useNavigation.setState(initialNavigationState());
  core.answer("get_due_windows", () => ({ reminderDays: 7, deadlineDays: 7 }));
});

function renderWith(client: QueryClient, ui: React.ReactNode) {
  const Wrapper = withClient(client);
  return render(<Wrapper>{ui}</Wrapper>);
}

function MentionEditor({ html, onHtml }: { html: string; onHtml?: (html: string) => void }) {
  const editor = useEditor({
    extensions: [StarterKit, deadlineMention, reminderMention],
    content: html,
    onCreate: ({ editor }) => onHtml?.(editor.getHTML()),
  });
  return <EditorContent editor={editor} />;
}

const deadlineSpan = () => document.querySelector("span.deadline-card") as HTMLElement | null;
const reminderSpan = () => document.querySelector("span.reminder-card") as HTMLElement | null;

const launch: Deadline = {
  id: "d1",
  projectId: "p1",
  name: "Launch",
  date: "2031-05-04",
  description: "",
  done: false,
  createdAt: "",
};

describe("the deadline mention in the editor", () => {
  it("writes its stored text and reads its attributes back from HTML", async () => {
    let written = "";
    renderWith(
      testClient(),
      <MentionEditor
        html='<p><span data-deadline-mention="" data-id="d1" data-name="Launch" data-date="2031-05-04"></span></p>'
        onHtml={(html) => (written = html)}
      />,
    );
    await waitFor(() => expect(written).not.toBe(""));
    const holder = document.createElement("div");
    holder.innerHTML = written;
    const span = holder.querySelector("span")!;
    expect(span.textContent).toBe("\u{1F4C5} Launch \u00b7 2031-05-04");
    expect(span.className).toBe("deadline-card");
    expect([span.dataset.id, span.dataset.name, span.dataset.date]).toEqual([
      "d1",
      "Launch",
      "2031-05-04",
    ]);
  });

  it("opens the references of a live deadline, and says a deleted one no longer exists", async () => {
    const client = testClient();
    client.setQueryData(queryKeys.allDeadlines(), [launch]);
    core.answer("find_deadline_references", () => [
      { resourceType: "wiki", resourceId: "w1", resourceTitle: "Plan" },
    ]);
    renderWith(
      client,
      <MentionEditor html='<p><span data-deadline-mention="" data-id="d1" data-name="Old" data-date="2031-05-04"></span></p>' />,
    );
    await waitFor(() => expect(deadlineSpan()?.querySelector(".deadline-card__name")).toBeTruthy());
    expect(deadlineSpan()!.querySelector(".deadline-card__name")!.textContent).toBe("Launch");
    expect(deadlineSpan()!.title).toBe("Deadline: Launch");

    act(() => deadlineSpan()!.click());
    fireEvent.click(await screen.findByRole("button", { name: /Plan/ }));
    expect(useNavigation.getState()).toMatchObject({
      selectedSection: "wiki",
      selectedPageId: "w1",
    });
    expect(screen.queryByText("References")).toBeNull();

    act(() => client.setQueryData(queryKeys.allDeadlines(), []));
    await waitFor(() => expect(deadlineSpan()!.className).toContain("mention--orphaned"));
    expect(deadlineSpan()!.title).toBe("Deadline: Old (deleted)");
    vi.useFakeTimers();
    try {
      act(() => deadlineSpan()!.click());
      expect(screen.getByText("This deadline no longer exists")).toBeTruthy();
      expect(screen.queryByText("References")).toBeNull();
      act(() => vi.advanceTimersByTime(2000));
      expect(screen.queryByText("This deadline no longer exists")).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("the reminder mention in the editor", () => {
  const html =
    '<p><span data-reminder-mention="" data-id="r1" data-message="Call Ann" data-trigger-at="2020-01-01T09:00:00.000Z" data-dismissed="false"></span></p>';

  it("writes its stored text with the flag as a word", async () => {
    let written = "";
    renderWith(testClient(), <MentionEditor html={html} onHtml={(h) => (written = h)} />);
    await waitFor(() => expect(written).not.toBe(""));
    const holder = document.createElement("div");
    holder.innerHTML = written;
    const span = holder.querySelector("span")!;
    expect(span.textContent).toBe("\u{1F514} Call Ann \u00b7 2020-01-01T09:00:00.000Z");
    expect([span.className, span.dataset.triggerAt, span.dataset.dismissed]).toEqual([
      "reminder-card",
      "2020-01-01T09:00:00.000Z",
      "false",
    ]);
  });

  it("shows a dismissed reminder with a check mark, opens it while it lives, and is orphaned once it is gone", async () => {
    let gone = false;
    core.answer("get_reminder", () => {
      if (gone) throw "not found";
      return {
        id: "r1",
        message: "Call Ann",
        triggerAt: "2020-01-01T09:00:00Z",
        dismissed: true,
        createdAt: "",
      };
    });
    const client = testClient();
    renderWith(client, <MentionEditor html={html} />);
    await waitFor(() =>
      expect(reminderSpan()?.className).toBe("reminder-card reminder-card--dismissed"),
    );
    expect(reminderSpan()!.querySelector(".reminder-card__icon")!.textContent).toBe("\u2705");

    act(() => reminderSpan()!.click());
    expect(useNavigation.getState()).toMatchObject({
      selectedSection: "reminders",
      selectedPageId: "r1",
    });

    gone = true;
    await act(() => client.invalidateQueries({ queryKey: queryKeys.remindersRoot() }));
    await waitFor(() => expect(reminderSpan()!.className).toContain("mention--orphaned"));
    expect(reminderSpan()!.title).toBe("Reminder: Call Ann (deleted)");
    act(() => reminderSpan()!.click());
    expect(screen.getByText("This reminder no longer exists")).toBeTruthy();
  });
});

describe("the references panel", () => {
  it("lists each reference with its type, and only known types can be opened", async () => {
    core.answer("find_deadline_references", () => [
      { resourceType: "meeting", resourceId: "m1", resourceTitle: "" },
      { resourceType: "note", resourceId: "n1", resourceTitle: "Loose" },
    ]);
    const onClose = vi.fn();
    renderWith(testClient(), <DeadlineReferencesPanel deadlineId="d1" onClose={onClose} />);
    const meeting = await screen.findByRole("button", { name: /m1/ });
    expect(meeting.textContent).toContain("Meeting");
    expect(screen.getByText("Loose").closest("button")).toBeNull();
    expect(screen.getByText("Note")).toBeTruthy();
    fireEvent.click(meeting);
    expect(useNavigation.getState().selectedSection).toBe("meetings");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("says the search failed, with the core's text, when it fails", async () => {
    core.answer("find_deadline_references", () => {
      throw "disk on fire";
    });
    renderWith(testClient(), <DeadlineReferencesPanel deadlineId="d1" />);
    const failure = await screen.findByRole("alert");
    expect(failure.textContent).toContain("Couldn't find the references");
    expect(failure.textContent).toContain("disk on fire");
    expect(screen.queryByText("No references found")).toBeNull();
    expect(screen.queryByRole("button", { name: "Close" })).toBeNull();
  });
});

describe("the creation forms", () => {
  it("makes a deadline only with a name and a date, and stays open after a refusal", async () => {
    let refuse = true;
    core.answer("create_deadline", (args) => {
      if (refuse) throw "no";
      return { ...launch, id: "d9", name: args.name, date: args.dateIso };
    });
    const onCreated = vi.fn();
    renderWith(
      testClient(),
      <NewDeadlinePopover projectId="p1" onClose={() => {}} onCreated={onCreated} />,
    );
    const create = screen.getByRole("button", { name: "Create" }) as HTMLButtonElement;
    fireEvent.change(screen.getByPlaceholderText("Deadline name"), {
      target: { value: "  Ship  " },
    });
    expect(create.disabled).toBe(true);
    await typeDate("Deadline date", "2031-05-04");
    fireEvent.click(create);
    expect(await screen.findByText("Failed to create deadline")).toBeTruthy();
    refuse = false;
    fireEvent.keyDown(screen.getByPlaceholderText("Deadline name"), { key: "Enter" });
    await waitFor(() => expect(onCreated).toHaveBeenCalledTimes(1));
    expect(core.commandsNamed("create_deadline").at(-1)).toEqual({
      projectId: "p1",
      name: "Ship",
      dateIso: "2031-05-04",
      description: "",
    });
  });

  it("files a reminder at the chosen local time in UTC, with the message untrimmed", async () => {
    core.answer("create_reminder", (args) => ({
      id: "r9",
      message: args.message,
      triggerAt: args.triggerAtIso,
      dismissed: false,
      createdAt: "",
    }));
    const onCreated = vi.fn();
    renderWith(
      testClient(),
      <SetReminderPopover
        projectId={null}
        nodeId="n1"
        contextId="w1"
        contextType="wiki"
        onClose={() => {}}
        onCreated={onCreated}
      />,
    );
    await typeDate("When", "2031-05-04T09:30");
    fireEvent.change(screen.getByPlaceholderText("What to remember…"), {
      target: { value: " call " },
    });
    fireEvent.click(screen.getByRole("button", { name: "Set reminder" }));
    await waitFor(() => expect(onCreated).toHaveBeenCalledTimes(1));
    expect(core.commandsNamed("create_reminder")).toEqual([
      {
        projectId: "",
        nodeId: "n1",
        contextId: "w1",
        contextType: "wiki",
        message: " call ",
        triggerAtIso: new Date(2031, 4, 4, 9, 30).toISOString(),
      },
    ]);
  });

  it("sends the empty text for a reminder without project or context type", async () => {
    core.answer("create_reminder", () => ({
      id: "r",
      message: "",
      triggerAt: "",
      dismissed: false,
    }));
    const made = await remindersApi.create(null, "", "", undefined, "m", "t");
    expect(core.commandsNamed("create_reminder")[0]).toMatchObject({
      projectId: "",
      contextType: "",
    });
    expect([made.projectId, made.contextId, made.contextType]).toEqual([null, null, null]);
  });
});
