import type { ReactElement } from "react";
import { act, render, renderHook, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import { queryKeys } from "../frame/bridge";
import { installFakeShell, type FakeShell } from "../frame/bridge/testing/fakeShell";
import { useOverlayCounter } from "../frame/main/overlayCounter";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { testClient, withClient } from "../tasks/testing/render";
import { toProject } from "./api";
import { DeleteProjectDialog } from "./DeleteProjectDialog";
import type { ProjectModel } from "./model";
import { NewProjectPopover, popoverPosition } from "./NewProjectPopover";
import { ProjectAvatar } from "./ProjectAvatar";
import { usePickProjectImage, useProjects } from "./queries";

let shell: FakeShell;
let answers: Record<string, (args: Record<string, unknown>) => unknown>;
let client: ReturnType<typeof testClient>;

beforeEach(() => {
  answers = {};
  shell = installFakeShell((cmd, args) => (answers[cmd] ? answers[cmd](args) : null));
  client = testClient();
  useNavigation.setState(initialNavigationState());
});

const project = (fields: Partial<ProjectModel> = {}): ProjectModel => ({
  ...toProject({ id: "p1", name: "Launch", sections: ["wiki"], createdAt: "", updatedAt: "" }),
  ...fields,
});

function renderWith(ui: ReactElement) {
  const Wrapper = withClient(client);
  return render(<Wrapper>{ui}</Wrapper>);
}

describe("DeleteProjectDialog", () => {
  it("asks for the exact name, trimmed, before it deletes", async () => {
    const user = userEvent.setup();
    let closed = 0;
    renderWith(<DeleteProjectDialog project={project()} onClose={() => closed++} />);
    expect(screen.getByRole("heading").textContent).toBe("Delete \u201cLaunch\u201d");
    const confirm = screen.getByRole("button", { name: "Delete project" }) as HTMLButtonElement;
    const input = screen.getByRole("textbox", { name: "Type the project’s name to confirm" });
    expect(document.activeElement).toBe(input);

    await user.type(input, "launch");
    expect(confirm.disabled).toBe(true);
    await user.keyboard("{Enter}");
    expect(shell.calls).toHaveLength(0);

    await user.clear(input);
    await user.type(input, "Launch  ");
    expect(confirm.disabled).toBe(false);
    await user.keyboard("{Enter}");
    await waitFor(() => expect(closed).toBe(1));
    expect(shell.calls[0]).toEqual({ cmd: "delete_project", args: { id: "p1" } });
  });

  it("stays open while deleting and after a failure, and refetches either way", async () => {
    const user = userEvent.setup();
    let fail: (reason: unknown) => void = () => {};
    answers.delete_project = () => new Promise((_resolve, reject) => (fail = reject));
    let closed = 0;
    useNavigation.setState({ selectedProjectId: "p1", selectedSection: "wiki" });
    renderWith(<DeleteProjectDialog project={project()} onClose={() => closed++} />);
    expect(useOverlayCounter.getState().openCount).toBe(1);
    await user.type(screen.getByRole("textbox"), "Launch{Enter}");
    expect(await screen.findByRole("button", { name: "Deleting…" })).toBeTruthy();
    await user.keyboard("{Escape}");
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(closed).toBe(0);

    const invalidated: string[] = [];
    client.getQueryCache().subscribe((event) => {
      if (event.type === "updated" && event.action.type === "invalidate")
        invalidated.push(event.query.queryKey.join("/"));
    });
    for (const key of [
      queryKeys.projects(),
      queryKeys.allTasks(),
      queryKeys.taskGroups("p1"),
      queryKeys.allDeadlines(),
      queryKeys.allReminders(),
    ])
      client.setQueryData(key, []);
    act(() => fail("could not remove folder"));
    expect(await screen.findByText("Could not delete it.")).toBeTruthy();
    expect(closed).toBe(0);
    expect(useNavigation.getState().selectedProjectId).toBe("p1");
    await waitFor(() =>
      expect(invalidated.sort()).toEqual([
        "deadlines/all",
        "projects",
        "reminders/all",
        "task-groups/p1",
        "tasks/all",
      ]),
    );
  });
});

describe("deleting a project", () => {
  it("marks its pages, people, meetings and topics gone at once, and no other project's", async () => {
    const user = userEvent.setup();
    const record = (id: string, projectId: string) => ({ id, projectId, title: id, name: id });
    const cached = {
      "wiki w1": [queryKeys.wikiPage("w1"), record("w1", "p1")],
      "wiki w2": [queryKeys.wikiPage("w2"), record("w2", "p2")],
      "actor a1": [queryKeys.actor("a1"), record("a1", "p1")],
      "meeting m1": [queryKeys.meeting("m1"), record("m1", "p1")],
      "topic t1": [queryKeys.topic("t1"), record("t1", "p1")],
      "topic t2": [queryKeys.topic("t2"), record("t2", "p2")],
    } as const;
    for (const [key, data] of Object.values(cached)) client.setQueryData(key, data);
    let closed = 0;
    renderWith(<DeleteProjectDialog project={project()} onClose={() => closed++} />);
    await user.type(screen.getByRole("textbox"), "Launch{Enter}");
    await waitFor(() => expect(closed).toBe(1));
    const left = Object.fromEntries(
      Object.entries(cached).map(([name, [key]]) => [
        name,
        (client.getQueryData(key) as { id: string } | null)?.id ?? null,
      ]),
    );
    expect(left).toEqual({
      "wiki w1": null,
      "wiki w2": "w2",
      "actor a1": null,
      "meeting m1": null,
      "topic t1": null,
      "topic t2": "t2",
    });
  });
});

describe("NewProjectPopover", () => {
  it("keeps Create disabled for a name of blanks and ignores Enter", async () => {
    const user = userEvent.setup();
    renderWith(<NewProjectPopover anchor={{ top: 100, right: 200 }} onClose={() => {}} />);
    const input = screen.getByRole("textbox", { name: "Project name" });
    expect(document.activeElement).toBe(input);
    await user.type(input, "   {Enter}");
    expect((screen.getByRole("button", { name: "Create" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    expect(shell.calls).toHaveLength(0);
  });

  it("creates with the trimmed name, opens the project and closes", async () => {
    const user = userEvent.setup();
    answers.create_project = (args) => ({
      id: "new",
      name: args.name,
      sections: ["wiki"],
      createdAt: "",
      updatedAt: "",
    });
    let closed = 0;
    renderWith(<NewProjectPopover anchor={{ top: 100, right: 200 }} onClose={() => closed++} />);
    await user.type(screen.getByRole("textbox", { name: "Project name" }), "  Beta {Enter}");
    await waitFor(() => expect(closed).toBe(1));
    expect(shell.calls[0]).toEqual({ cmd: "create_project", args: { name: "Beta" } });
    expect(useNavigation.getState().selectedProjectId).toBe("new");
    expect(client.getQueryData<ProjectModel[]>(queryKeys.projects())?.map((p) => p.id)).toEqual([
      "new",
    ]);
  });

  it("shows its own text when the creation fails", async () => {
    const user = userEvent.setup();
    answers.create_project = () => {
      throw "name cannot be empty";
    };
    renderWith(<NewProjectPopover anchor={{ top: 100, right: 200 }} onClose={() => {}} />);
    await user.type(screen.getByRole("textbox", { name: "Project name" }), "x{Enter}");
    expect(await screen.findByText("Could not create it — try again.")).toBeTruthy();
  });

  it.each([
    [{ top: 100, right: 200 }, 800, { left: 208, top: 100 }],
    [{ top: 790, right: 56 }, 800, { left: 64, top: 652 }],
    [{ top: 2, right: 56 }, 800, { left: 64, top: 8 }],
    [{ top: 100, right: 56 }, 100, { left: 64, top: 8 }],
  ])("sits beside its anchor %j in a window %d high", (anchor, height, position) => {
    expect(popoverPosition(anchor, height)).toEqual(position);
  });
});

describe("project model", () => {
  it.each([
    [null, ["wiki", "meetings", "topics", "actors", "deadlines"]],
    [undefined, ["wiki", "meetings", "topics", "actors", "deadlines"]],
    [[], []],
    [
      ["standups", "wiki", "nope", "wiki"],
      ["wiki", "standups"],
    ],
  ])("sections %j show %j", (sections, effective) => {
    expect(toProject({ id: "p", name: "P", sections }).sections).toEqual(effective);
  });

  it("shows the initial on the project's colour, or the image", () => {
    const { rerender } = renderWith(
      <ProjectAvatar project={project({ name: "😀 party" })} size="md" />,
    );
    expect(document.querySelector("[data-initial]")?.getAttribute("data-initial")).toBe("😀");
    rerender(
      <ProjectAvatar project={project({ imageDataUrl: "data:image/png;base64,AA==" })} size="lg" />,
    );
    expect(document.querySelector("img")?.getAttribute("src")).toBe("data:image/png;base64,AA==");
  });

  it("keeps the cached project when the image picker is cancelled", async () => {
    answers.list_projects = () => [
      { id: "p1", name: "Launch", imageDataUrl: "data:old", sections: null },
    ];
    answers.pick_and_set_project_image = () => null;
    const view = renderHook(() => ({ list: useProjects(), pick: usePickProjectImage() }), {
      wrapper: withClient(client),
    });
    await waitFor(() => expect(view.result.current.list.isSuccess).toBe(true));
    const before = view.result.current.list.data;
    act(() => view.result.current.pick.mutate("p1"));
    await waitFor(() => expect(view.result.current.pick.isSuccess).toBe(true));
    expect(view.result.current.list.data).toBe(before);
    expect(before?.[0].imageDataUrl).toBe("data:old");
  });
});
