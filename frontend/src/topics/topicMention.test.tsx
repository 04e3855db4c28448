import { act, render, screen, waitFor } from "@testing-library/react";
import { EditorContent, useEditor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { beforeEach, describe, expect, it } from "vitest";
import { queryKeys } from "../frame/bridge";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { testClient, withClient } from "../tasks/testing/render";
import { fakeTopics, wireTopic, type FakeTopics } from "./testing/fakeTopics";
import { topicMention } from "./topicMention";

let core: FakeTopics;
beforeEach(() => {
  core = fakeTopics([
    wireTopic("t1", { projectId: "p2", name: "Hiring" }),
    wireTopic("t2", { name: "" }),
  ]);
  useNavigation.setState({ ...initialNavigationState(), selectedProjectId: "p1" });
});

function MentionEditor({ html }: { html: string }) {
  const editor = useEditor({ extensions: [StarterKit, topicMention], content: html });
  return <EditorContent editor={editor} />;
}

const mentions = () => Array.from(document.querySelectorAll<HTMLElement>("span.topic-mention"));
const stored = (id: string, name: string) =>
  `<span data-topic-mention="" data-id="${id}" data-name="${name}"></span>`;

describe("a topic mention", () => {
  it("shows the topic's current name, opens it, and turns orphaned once it is gone", async () => {
    const client = testClient();
    render(<MentionEditor html={`<p>${stored("t1", "Old")} ${stored("t2", "")}</p>`} />, {
      wrapper: withClient(client),
    });
    await waitFor(() =>
      expect(mentions().map((m) => m.textContent)).toEqual([
        "\u{1F4AC} Hiring",
        "\u{1F4AC} Untitled topic",
      ]),
    );
    act(() => mentions()[0].click());
    expect(useNavigation.getState()).toMatchObject({
      selectedProjectId: "p2",
      selectedSection: "topics",
      selectedPageId: "t1",
    });

    core.topics = core.topics.filter((t) => t.id !== "t1");
    await act(() => client.invalidateQueries({ queryKey: queryKeys.topic("t1") }));
    await waitFor(() => expect(mentions()[0].className).toBe("topic-mention mention--orphaned"));
    expect(mentions()[0].textContent).toBe("\u{1F4AC} Old");
    expect(mentions()[0].title).toBe("Old (deleted)");
    act(() => mentions()[0].click());
    expect(screen.getByText("This topic no longer exists")).toBeTruthy();
  });
});
