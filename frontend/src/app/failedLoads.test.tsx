import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  initialNavigationState,
  useNavigation,
  type NavigationState,
  type SectionId,
} from "../frame/navigation";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { useRailStore } from "../frame/main/railStore";
import { MainFrame } from "./MainFrame";

// Each screen over a core that refuses the one read it needs: the screen tells the refusal in the
// core's words, offers to try again, and never says the list is empty.

const REFUSAL = "/data/tasks/zz-broken.json: invalid JSON at byte 21: expected a value";
const PROJECT = {
  id: "p1",
  name: "Alpha",
  imageDataUrl: "",
  sections: ["wiki", "meetings", "topics", "actors", "deadlines", "standups"],
  createdAt: "2024-01-01T00:00:00Z",
  updatedAt: "2024-01-01T00:00:00Z",
};
const EMPTY_READS = [
  "list_tasks",
  "list_statuses",
  "list_all_task_groups",
  "list_task_groups",
  "list_reminders",
  "list_all_deadlines",
  "list_deadlines",
  "list_wiki_pages",
  "list_meetings",
  "list_topics",
  "list_actors",
  "list_standups",
  "list_backups",
  "get_node_definitions",
  "get_node_tree",
];

let shell: CommandShell;

beforeEach(() => {
  shell = installCommandShell();
  shell.answer("list_projects", () => [PROJECT]);
  for (const cmd of EMPTY_READS) shell.answer(cmd, () => []);
  shell.answer("get_due_windows", () => ({ reminderDays: 7, deadlineDays: 7 }));
  shell.answer("get_overview_filters", () => ({}));
  shell.answer("get_info", () => ({ config: {} }));
  useNavigation.setState(initialNavigationState());
  useRailStore.setState({ expanded: true });
  vi.spyOn(console, "error").mockImplementation(() => {});
});

async function renderAt(selection: Partial<NavigationState>) {
  useNavigation.setState(selection);
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <MainFrame />
    </QueryClientProvider>,
  );
  await act(async () => {});
}

const main = () => screen.getByRole("main");

const inProject = (section: SectionId) => ({
  selectedProjectId: PROJECT.id,
  selectedSection: section,
});
const personal = (section: SectionId) => ({ selectedProjectId: null, selectedSection: section });

describe.each([
  ["the tasks list", "list_tasks", personal("tasks"), "Couldn't load the tasks", "No tasks yet"],
  [
    "a project's tasks",
    "list_tasks",
    inProject("tasks"),
    "Couldn't load the tasks",
    "No tasks yet",
  ],
  [
    "the tasks, without statuses",
    "list_statuses",
    personal("tasks"),
    "Couldn't load the tasks",
    "No tasks yet",
  ],
  ["the overview", "list_tasks", personal("overview"), "Couldn't load", "No projects yet"],
  ["the project home", "list_tasks", inProject("home"), "Couldn't load", "No tasks yet"],
  [
    "the home's description",
    "get_node_tree",
    inProject("home"),
    "Couldn't load the description",
    "Add a description",
  ],
  [
    "the wiki's pages",
    "list_wiki_pages",
    inProject("wiki"),
    "Couldn't load pages",
    "Pick a page or make one",
  ],
  [
    "the meetings",
    "list_meetings",
    inProject("meetings"),
    "Couldn't load the meetings",
    "No meetings yet",
  ],
  ["the topics", "list_topics", inProject("topics"), "Couldn't load the topics", "No topics yet"],
  ["the people", "list_actors", inProject("actors"), "Couldn't load the actors", "No actors yet"],
  [
    "the stand-ups",
    "list_standups",
    inProject("standups"),
    "Couldn't load the standups",
    "No standups yet",
  ],
  [
    "the deadlines",
    "list_deadlines",
    inProject("deadlines"),
    "Couldn't load the deadlines",
    "No deadlines yet",
  ],
  [
    "the reminders",
    "list_reminders",
    personal("reminders"),
    "Couldn't load the reminders",
    "No reminders in the selected filters",
  ],
] as const)("%s over a core that refuses %s", (_name, refused, selection, title, empty) => {
  it("tells the refusal with the core's text and tries again, never drawing the empty state", async () => {
    shell.answer(refused, () => {
      throw REFUSAL;
    });
    await renderAt(selection);
    await waitFor(() => expect(within(main()).getAllByRole("alert").length).toBeGreaterThan(0));
    const alerts = within(main()).getAllByRole("alert");
    // No other read failed on the way: every failure shown is the one refused.
    for (const alert of alerts) expect(alert.textContent).toContain(REFUSAL);
    expect(alerts.some((alert) => alert.textContent?.includes(title))).toBe(true);
    expect(main().textContent).not.toContain(empty);

    shell.answer(refused, () => []);
    const asked = shell.commandsNamed(refused).length;
    const retry = within(main()).getAllByRole("button", { name: "Try again" })[0];
    await act(async () => void fireEvent.click(retry));
    await waitFor(() => expect(within(main()).queryAllByRole("alert")).toEqual([]));
    expect(shell.commandsNamed(refused).length).toBeGreaterThan(asked);
  });
});

describe("the rail over a core that refuses", () => {
  const countOf = (group: string) =>
    within(
      within(screen.getByRole("navigation", { name: "Main" })).getByRole("group", { name: group }),
    ).queryByTestId("count-tasks");

  it("marks a count it could not make with the core's text, never a zero or nothing", async () => {
    shell.answer("list_tasks", () => {
      throw REFUSAL;
    });
    await renderAt(inProject("home"));
    await waitFor(() => expect(countOf("Personal")).not.toBeNull());
    for (const group of ["Personal", "Alpha sections"]) {
      const count = countOf(group)!;
      expect(count.textContent).toContain("!");
      expect(count.getAttribute("title")).toContain(REFUSAL);
    }
  });

  it("says the projects could not be read rather than list none", async () => {
    shell.answer("list_projects", () => {
      throw "/data: Permission denied (os error 13)";
    });
    await renderAt(personal("overview"));
    const projects = within(screen.getByRole("navigation", { name: "Main" })).getByRole("group", {
      name: "Projects",
    });
    await waitFor(() =>
      expect(within(projects).getByRole("alert").textContent).toContain(
        "/data: Permission denied (os error 13)",
      ),
    );
  });
});
