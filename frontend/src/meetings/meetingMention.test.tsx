import { act, render, screen, waitFor } from "@testing-library/react";
import { EditorContent, useEditor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { queryKeys } from "../frame/bridge";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { testClient, withClient } from "../tasks/testing/render";
import { meetingMention } from "./meetingMention";
import { fakeMeetings, wireNote, type FakeMeetings } from "./testing/fakeMeetings";

let core: FakeMeetings;
beforeEach(() => {
  core = fakeMeetings([wireNote("m1", "2025-03-04", { projectId: "p2", title: "Kickoff" })]);
  useNavigation.setState({ ...initialNavigationState(), selectedProjectId: "p1" });
});
afterEach(() => vi.useRealTimers());

function MentionEditor({ html }: { html: string }) {
  const editor = useEditor({ extensions: [StarterKit, meetingMention], content: html });
  return <EditorContent editor={editor} />;
}

const mention = () => document.querySelector("span.meeting-mention") as HTMLElement | null;
const stored = (id: string, title: string) =>
  `<p><span data-meeting-mention="" data-id="${id}" data-title="${title}"></span></p>`;

describe("a meeting mention", () => {
  it("shows the note's current title, opens it, and turns orphaned once it is gone", async () => {
    const client = testClient();
    render(<MentionEditor html={stored("m1", "Old")} />, { wrapper: withClient(client) });
    await waitFor(() => expect(mention()?.textContent).toBe("\u{1F4C5} Kickoff"));
    act(() => mention()!.click());
    expect(useNavigation.getState()).toMatchObject({
      selectedProjectId: "p2",
      selectedSection: "meetings",
      selectedPageId: "m1",
    });

    core.notes = [];
    await act(() => client.invalidateQueries({ queryKey: queryKeys.meeting("m1") }));
    await waitFor(() => expect(mention()!.className).toBe("meeting-mention mention--orphaned"));
    expect(mention()!.textContent).toBe("\u{1F4C5} Old");
    expect(mention()!.title).toBe("Old (deleted)");
    vi.useFakeTimers();
    act(() => mention()!.click());
    expect(screen.getByText("This meeting no longer exists")).toBeTruthy();
    act(() => vi.advanceTimersByTime(2000));
    expect(screen.queryByText("This meeting no longer exists")).toBeNull();
  });
});
