import { act, render, screen, waitFor } from "@testing-library/react";
import { EditorContent, useEditor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { queryKeys } from "../frame/bridge";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { testClient, withClient } from "../tasks/testing/render";
import { actorMention } from "./actorMention";
import { fakeActors, wireActor, type FakeActors } from "./testing/fakeActors";

let core: FakeActors;
beforeEach(() => {
  core = fakeActors([wireActor("a1", { projectId: "p2", name: "Ann", lastName: "Lee" })]);
  useNavigation.setState({ ...initialNavigationState(), selectedProjectId: "p1" });
});
afterEach(() => vi.useRealTimers());

function MentionEditor({ html }: { html: string }) {
  const editor = useEditor({ extensions: [StarterKit, actorMention], content: html });
  return <EditorContent editor={editor} />;
}

const mention = () => document.querySelector("span.actor-mention") as HTMLElement | null;
const stored = (id: string, name: string, lastName = "") =>
  `<p><span data-actor-mention="" data-id="${id}" data-name="${name}" data-last-name="${lastName}"></span></p>`;

describe("an actor mention", () => {
  it("shows the person's current name, opens their pane, and turns orphaned once they are gone", async () => {
    const client = testClient();
    render(<MentionEditor html={stored("a1", "Old", "Name")} />, { wrapper: withClient(client) });
    await waitFor(() => expect(mention()?.textContent).toBe("\u{1F464} Ann Lee"));
    expect(mention()!.title).toBe("Ann Lee");
    act(() => mention()!.click());
    expect(useNavigation.getState()).toMatchObject({
      selectedProjectId: "p2",
      selectedSection: "actors",
      selectedPageId: "a1",
    });

    core.actors = [];
    await act(() => client.invalidateQueries({ queryKey: queryKeys.actor("a1") }));
    await waitFor(() => expect(mention()!.className).toBe("actor-mention mention--orphaned"));
    expect(mention()!.textContent).toBe("\u{1F464} Old Name");
    expect(mention()!.title).toBe("Old Name (deleted)");
  });

  it("says a deleted person no longer exists, for 2 seconds, and goes nowhere", async () => {
    render(<MentionEditor html={stored("gone", "Bo")} />, { wrapper: withClient(testClient()) });
    await waitFor(() => expect(mention()?.title).toBe("Bo (deleted)"));
    vi.useFakeTimers();
    act(() => mention()!.click());
    expect(screen.getByText("This actor no longer exists")).toBeTruthy();
    expect(useNavigation.getState().selectedSection).not.toBe("actors");
    act(() => vi.advanceTimersByTime(2000));
    expect(screen.queryByText("This actor no longer exists")).toBeNull();
  });
});
