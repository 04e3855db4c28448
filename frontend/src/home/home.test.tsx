import { configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { typeDate } from "../controls/testing/dateField";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { formatDay } from "../frame/dates";
import { useHeaderActions } from "../frame/main/headerSlots";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { testClient, withClient } from "../tasks/testing/render";
import { lastEdited } from "./model";
import { ProjectHomeScreen } from "./ProjectHomeScreen";

configure({ asyncUtilTimeout: 5000 });

let core: CommandShell;
beforeAll(() => {
  core = installCommandShell();
});

const DAY = 86_400_000;
const day = (offset: number) => `${formatDay(new Date(Date.now() + offset * DAY))}T00:00:00Z`;

interface Data {
  tasks: Record<string, unknown>[];
  deadlines: Record<string, unknown>[];
  actors: Record<string, unknown>[];
}
let data: Data;

beforeEach(() => {
  core.calls.length = 0;
  data = { tasks: [], deadlines: [], actors: [] };
  useNavigation.setState({
    ...initialNavigationState(),
    selectedProjectId: "p1",
    selectedSection: "home",
  });
  useHeaderActions.getState().clearActions();
  core.answer("list_projects", () => [
    {
      id: "p1",
      name: "Apollo",
      imageDataUrl: "",
      sections: [],
      createdAt: "2030-01-01T00:00:00Z",
      updatedAt: "2030-01-01T00:00:00Z",
    },
  ]);
  core.answer("list_tasks", () => data.tasks);
  core.answer("list_deadlines", () => data.deadlines);
  core.answer("list_wiki_pages", () => []);
  core.answer("list_meetings", () => []);
  core.answer("list_topics", () => []);
  core.answer("list_actors", () => data.actors);
  core.answer("get_due_windows", () => ({ reminderDays: 7, deadlineDays: 7 }));
  core.answer("get_node_tree", () => []);
  core.answer("get_node_definitions", () => []);
  core.answer("list_statuses", () => []);
  core.answer("rename_project", () => null);
});

function show() {
  const Wrapper = withClient(testClient());
  render(
    <Wrapper>
      <ProjectHomeScreen projectId="p1" />
    </Wrapper>,
  );
}

const deadline = (id: string, offset: number, done = false) => ({
  id,
  projectId: "p1",
  name: id,
  date: day(offset),
  description: "",
  done,
  createdAt: "2030-01-01T00:00:00Z",
});
const actor = (id: string) => ({
  id,
  projectId: "p1",
  name: id,
  lastName: "",
  attributes: null,
  createdAt: "2030-01-01T00:00:00Z",
  updatedAt: "2030-01-01T00:00:00Z",
});
const openTasksCard = () => screen.getByRole("button", { name: /^Open tasks/ });

describe("the project home's cards", () => {
  it.each([
    { tasks: 0, done: 0, shows: "No tasks yet", disabled: true },
    { tasks: 3, done: 1, shows: "2", disabled: false },
    { tasks: 4, done: 4, shows: "0", disabled: false },
  ])("$tasks tasks with $done done show $shows", async ({ tasks, done, shows, disabled }) => {
    data.tasks = Array.from({ length: tasks }, (_, i) => ({
      id: `t${i}`,
      title: `Task ${i}`,
      projectId: "p1",
      ...(i < done ? { startedAt: "2030-01-01T00:00:00Z", doneAt: "2030-01-02T00:00:00Z" } : {}),
    }));
    // Another project's task counts nowhere here.
    data.tasks.push({ id: "other", title: "Other", projectId: "p2" });
    show();
    await waitFor(() => expect(openTasksCard().textContent).toContain(shows));
    expect((openTasksCard() as HTMLButtonElement).disabled).toBe(disabled);
    if (tasks > 0) {
      const bar = within(openTasksCard()).getByRole("progressbar", { name: "Tasks done" });
      expect([bar.getAttribute("aria-valuenow"), bar.getAttribute("aria-valuemax")]).toEqual([
        String(done),
        String(tasks),
      ]);
      expect(parseFloat((bar.firstElementChild as HTMLElement).style.width)).toBeCloseTo(
        (done / tasks) * 100,
      );
    }
  });

  it("lists the five open tasks whose deadlines come first, ties in list order", async () => {
    data.deadlines = [
      deadline("d-late", 9),
      deadline("d-soon", 2),
      deadline("d-over", -1),
      deadline("d-done", 0, true),
    ];
    const due = ["d-late", "d-soon", "d-over", "d-soon", "d-late", "d-over", "d-late"];
    data.tasks = due.map((deadlineId, i) => ({
      id: `t${i}`,
      title: `Task ${i}`,
      projectId: "p1",
      deadlineId,
    }));
    // Left out: a task whose deadline is done, a done task and a task without a deadline.
    data.tasks.push(
      { id: "x1", title: "Done deadline", projectId: "p1", deadlineId: "d-done" },
      {
        id: "x2",
        title: "Done task",
        projectId: "p1",
        deadlineId: "d-over",
        doneAt: "2030-01-02T00:00:00Z",
      },
      { id: "x3", title: "No deadline", projectId: "p1" },
    );
    show();
    const section = await screen.findByRole("region", { name: "Up next" });
    await waitFor(() => expect(within(section).queryAllByRole("listitem")).toHaveLength(5));
    const titles = within(section)
      .getAllByRole("listitem")
      .map((li) => li.textContent);
    expect(titles).toEqual([
      "Task 2Yesterday",
      "Task 5Yesterday",
      expect.stringMatching(/^Task 1/),
      expect.stringMatching(/^Task 3/),
      expect.stringMatching(/^Task 0/),
    ]);
  });

  it.each([
    { actors: 1, text: "1 person" },
    { actors: 0, text: "0 people" },
    { actors: 3, text: "3 people" },
  ])("the meta line reads $text", async ({ actors, text }) => {
    data.actors = Array.from({ length: actors }, (_, i) => actor(`a${i}`));
    show();
    expect(await screen.findByText(new RegExp(`(^| · )${text} · edited`))).toBeTruthy();
  });

  it("puts the delete action into the header", async () => {
    show();
    await screen.findByRole("region", { name: "Up next" });
    expect(useHeaderActions.getState().actions.map((a) => [a.id, a.title])).toEqual([
      ["delete-project", "Delete project"],
    ]);
  });
});

describe("the deadlines of the home", () => {
  it("an overdue deadline is the next one before any future one and reads Was due", async () => {
    data.deadlines = [deadline("Later", 5), deadline("Missed", -2), deadline("Finished", -9, true)];
    show();
    const card = () => screen.getByRole("button", { name: /^Next deadline/ });
    await waitFor(() => expect(card().textContent).toMatch(/^Next deadlineMissedWas due /));
  });

  it("a headline deadline that names none of the project's deadlines reads Set deadline", async () => {
    core.answer("list_projects", () => [
      { id: "p1", name: "Apollo", deadlineId: "gone", sections: [], createdAt: "", updatedAt: "" },
    ]);
    data.deadlines = [deadline("Later", 5)];
    show();
    expect(await screen.findByRole("button", { name: "Set deadline" })).toBeTruthy();
  });

  it("while the due windows are loading the Open tasks card shows only its label", async () => {
    core.answer("get_due_windows", () => new Promise(() => {}));
    data.tasks = [{ id: "t", title: "T", projectId: "p1" }];
    show();
    await screen.findByRole("region", { name: "Up next" });
    await waitFor(() => expect(screen.getByText("Nothing due")).toBeTruthy());
    expect(openTasksCard().textContent).toBe("Open tasks");
    expect((openTasksCard() as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("the headline deadline picker", () => {
  it("chooses one of the project's deadlines, or one made on the spot", async () => {
    data.deadlines = [deadline("Launch", 5), deadline("Review", 9)];
    core.answer("set_project_deadline", () => null);
    core.answer("create_deadline", (args) => {
      const made = {
        ...deadline(String(args.name), 3),
        id: "made",
        date: `${String(args.dateIso)}T00:00:00Z`,
      };
      data.deadlines = [...data.deadlines, made];
      return made;
    });
    show();
    fireEvent.click(await screen.findByRole("button", { name: "Set deadline" }));
    const picker = screen.getByRole("dialog", { name: "Project deadline" });
    fireEvent.click(within(picker).getByRole("button", { name: /^Review/ }));
    await waitFor(() =>
      expect(core.commandsNamed("set_project_deadline")).toEqual([
        { id: "p1", deadlineId: "Review" },
      ]),
    );
    expect(screen.queryByRole("dialog", { name: "Project deadline" })).toBeNull();
    expect(await screen.findByRole("button", { name: /^Review · / })).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: /^Review · / }));
    const again = screen.getByRole("dialog", { name: "Project deadline" });
    fireEvent.click(within(again).getByRole("button", { name: "+ New deadline" }));
    const create = within(again).getByRole("button", { name: "Create & set" });
    expect((create as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(within(again).getByRole("textbox", { name: "Deadline name" }), {
      target: { value: " Ship " },
    });
    await typeDate("Deadline date", "2031-02-03", again);
    fireEvent.click(create);
    await waitFor(() => expect(core.commandsNamed("set_project_deadline")).toHaveLength(2));
    expect(core.commandsNamed("create_deadline")).toEqual([
      { projectId: "p1", name: "Ship", dateIso: "2031-02-03", description: "" },
    ]);
    expect(core.commandsNamed("set_project_deadline")[1]).toEqual({ id: "p1", deadlineId: "made" });
  });
});

describe("the name editor", () => {
  it("Escape saves the edited name", async () => {
    show();
    fireEvent.click(await screen.findByRole("heading", { name: "Apollo" }));
    const input = screen.getByRole("textbox", { name: "Project name" });
    fireEvent.change(input, { target: { value: "  Artemis " } });
    fireEvent.keyDown(input, { key: "Escape" });
    await waitFor(() =>
      expect(core.commandsNamed("rename_project")).toEqual([{ id: "p1", name: "Artemis" }]),
    );
    expect(await screen.findByRole("heading", { name: "Artemis" })).toBeTruthy();
  });

  it("an emptied name and Enter bring the old name back without calling the core", async () => {
    show();
    fireEvent.click(await screen.findByRole("heading", { name: "Apollo" }));
    const input = screen.getByRole("textbox", { name: "Project name" });
    fireEvent.change(input, { target: { value: "   " } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(await screen.findByRole("heading", { name: "Apollo" })).toBeTruthy();
    expect(core.commandsNamed("rename_project")).toEqual([]);
  });
});

describe("last edited", () => {
  it("prefers the wiki page over a meeting edited at the same instant", () => {
    const at = "2030-05-01T10:00:00Z";
    const entry = lastEdited(
      [{ id: "w", title: "Page", updatedAt: at }],
      [{ id: "m", title: "Meeting", updatedAt: "2030-05-01T12:00:00+02:00" }],
      [{ id: "t", name: "Topic", updatedAt: "2030-04-30T10:00:00Z" }],
    );
    expect(entry?.section).toBe("wiki");
  });
});
