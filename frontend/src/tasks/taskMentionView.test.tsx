import { act, render, screen, waitFor } from "@testing-library/react";
import { EditorContent, useEditor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { describe, expect, it, vi } from "vitest";
import { queryKeys } from "../frame/bridge";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { toTask } from "./model";
import { taskMention } from "./taskMention";
import { testClient, withClient } from "./testing/render";

function MentionEditor() {
  const editor = useEditor({
    extensions: [StarterKit, taskMention],
    content: '<p><span data-task-mention="" data-id="t1" data-title="Ship"></span></p>',
  });
  return <EditorContent editor={editor} />;
}

function renderEditor(tasks: ReturnType<typeof toTask>[]) {
  const client = testClient();
  client.setQueryData(queryKeys.allTasks(), tasks);
  const Wrapper = withClient(client);
  render(
    <Wrapper>
      <MentionEditor />
    </Wrapper>,
  );
  return client;
}

const mention = () => document.querySelector("[data-task-mention]") as HTMLElement;

describe("a task mention in the editor", () => {
  it("opens its task in the task's project", async () => {
    useNavigation.setState(initialNavigationState());
    renderEditor([toTask({ id: "t1", projectId: "p1", title: "Ship it" })]);
    await waitFor(() => expect(mention()?.textContent).toBe("☐ Ship it"));
    act(() => mention().click());
    expect(useNavigation.getState()).toMatchObject({
      selectedProjectId: "p1",
      selectedSection: "tasks",
      selectedTaskId: "t1",
    });
  });

  it("turns orphaned when its task leaves the list, and says so for two seconds", async () => {
    const client = renderEditor([toTask({ id: "t1", title: "Ship" })]);
    await waitFor(() => expect(mention()?.className).toContain("task-mention"));
    expect(mention().className).not.toContain("mention--orphaned");
    act(() => client.setQueryData(queryKeys.allTasks(), []));
    await waitFor(() => expect(mention().className).toContain("mention--orphaned"));
    expect(mention().title).toBe("Ship (deleted)");

    // A click on the notice closes it, and does not reach the mention under it again.
    act(() => mention().click());
    act(() => screen.getByTestId("transient-label-layer").click());
    expect(screen.queryByText("This task no longer exists")).toBeNull();

    vi.useFakeTimers();
    try {
      act(() => mention().click());
      expect(screen.getByText("This task no longer exists")).toBeTruthy();
      act(() => vi.advanceTimersByTime(1999));
      expect(screen.queryByText("This task no longer exists")).toBeTruthy();
      act(() => vi.advanceTimersByTime(1));
      expect(screen.queryByText("This task no longer exists")).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});
