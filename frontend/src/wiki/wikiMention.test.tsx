import { act, render, screen, waitFor } from "@testing-library/react";
import { EditorContent, useEditor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { beforeEach, describe, expect, it } from "vitest";
import { queryKeys } from "../frame/bridge";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { testClient, withClient } from "../tasks/testing/render";
import { fakeWiki, wirePage, type FakeWiki } from "./testing/fakeWiki";
import { wikiMention } from "./wikiMention";

let core: FakeWiki;
beforeEach(() => {
  core = fakeWiki([wirePage("w1", { projectId: "p2", title: "Roadmap" })]);
  useNavigation.setState({ ...initialNavigationState(), selectedProjectId: "p1" });
});

function MentionEditor({ html }: { html: string }) {
  const editor = useEditor({ extensions: [StarterKit, wikiMention], content: html });
  return <EditorContent editor={editor} />;
}

const mention = () => document.querySelector("span.wiki-mention") as HTMLElement | null;

describe("a wiki mention", () => {
  it("shows the page's current title and opens it in its own project", async () => {
    const client = testClient();
    render(
      <MentionEditor html='<p><span data-wiki-mention="" data-id="w1" data-title="Old"></span></p>' />,
      { wrapper: withClient(client) },
    );
    await waitFor(() => expect(mention()?.textContent).toBe("\u{1F4C4} Roadmap"));
    act(() => mention()!.click());
    expect(useNavigation.getState()).toMatchObject({
      selectedProjectId: "p2",
      selectedSection: "wiki",
      selectedPageId: "w1",
    });

    core.pages = [];
    await act(() => client.invalidateQueries({ queryKey: queryKeys.wikiPage("w1") }));
    await waitFor(() => expect(mention()!.className).toBe("wiki-mention mention--orphaned"));
    expect(mention()!.title).toBe("Old (deleted)");
  });

  it("keeps the stored title of a deleted page and says it no longer exists", async () => {
    render(
      <MentionEditor html='<p><span data-wiki-mention="" data-id="gone" data-title="Notes"></span></p>' />,
      { wrapper: withClient(testClient()) },
    );
    await waitFor(() => expect(mention()?.title).toBe("Notes (deleted)"));
    expect(mention()!.textContent).toBe("\u{1F4C4} Notes");
    act(() => mention()!.click());
    expect(screen.getByText("This page no longer exists")).toBeTruthy();
    expect(useNavigation.getState().selectedSection).not.toBe("wiki");
  });
});
