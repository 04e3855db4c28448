import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { Editor } from "@tiptap/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useHeaderSearch } from "../frame/main/headerSlots";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { testClient, withClient } from "../tasks/testing/render";
import {
  fakeTopics,
  wireMessage,
  wireThread,
  wireTopic,
  type FakeTopics,
  type WireMessage,
  type WireThread,
  type WireTopic,
} from "./testing/fakeTopics";
import { TopicsSection } from "./TopicsSection";

let core: FakeTopics;

function renderSection(
  topics: WireTopic[],
  selectedPageId: string | null = null,
  threads: WireThread[] = [],
  messages: WireMessage[] = [],
) {
  core = fakeTopics(topics, threads, messages);
  useNavigation.setState({
    ...initialNavigationState(),
    selectedProjectId: "p1",
    selectedSection: "topics",
    selectedPageId,
    sectionPages: { topics: selectedPageId },
  });
  const Wrapper = withClient(testClient());
  return render(
    <Wrapper>
      <TopicsSection projectId="p1" />
    </Wrapper>,
  );
}

const cards = () =>
  screen
    .queryAllByRole("button", { pressed: false })
    .concat(screen.queryAllByRole("button", { pressed: true }))
    .filter((b) => b.hasAttribute("aria-pressed"))
    .map((b) => b.getAttribute("aria-label"));

const composerEditor = () =>
  (
    screen.getByTestId("message-composer").querySelector(".ProseMirror") as Element & {
      editor?: Editor;
    }
  ).editor!;

beforeEach(() => useHeaderSearch.getState().disable());

describe("the topic cards", () => {
  it("finds an unnamed topic by the word untitled in any case, and keeps a hidden selection open", async () => {
    renderSection([wireTopic("a", { name: "" }), wireTopic("b", { name: "Budget" })], "b");
    await screen.findByTestId("topic-detail");
    act(() => useHeaderSearch.getState().setQuery("UNTITLED"));
    await waitFor(() => expect(cards()).toEqual(["Untitled"]));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Budget");
    act(() => useHeaderSearch.getState().setQuery("zzz"));
    expect(await screen.findByText("No topics match")).toBeTruthy();
  });

  it("marks a closed topic's card and shows the first line of its description", async () => {
    renderSection([
      wireTopic("a", {
        name: "Hiring",
        state: "closed",
        descriptionNodes: [
          {
            type: "urn:qd:node:rtt:paragraph",
            children: [{ type: "urn:qd:node:rtt:text", text: "Two roles open" }],
          },
        ],
      }),
    ]);
    const card = await screen.findByRole("button", { name: "Hiring" });
    expect(within(card).getByText("Closed")).toBeTruthy();
    expect(within(card).getByText("Two roles open")).toBeTruthy();
  });

  it("deletes a topic from its card once confirmed, and shows a refusal under that card alone", async () => {
    const user = userEvent.setup();
    renderSection([wireTopic("a", { name: "Alpha" }), wireTopic("b", { name: "Beta" })]);
    const deleteCard = async (name: string) => {
      await user.click(await screen.findByRole("button", { name: `Delete ${name}` }));
      await user.click(screen.getByRole("button", { name: "Yes" }));
    };
    core.refuse.delete_topic = "the topic is locked";
    await deleteCard("Alpha");
    const refusal = await screen.findByRole("alert");
    expect(refusal.textContent).toBe("the topic is locked");
    expect(refusal.parentElement?.contains(screen.getByRole("button", { name: "Alpha" }))).toBe(
      true,
    );
    expect(cards()).toEqual(["Alpha", "Beta"]);

    delete core.refuse.delete_topic;
    await deleteCard("Beta");
    await waitFor(() => expect(cards()).toEqual(["Alpha"]));
    expect(core.sent("delete_topic")).toEqual([{ id: "a" }, { id: "b" }]);
  });

  it("makes one topic for a quick double click on Add", async () => {
    const user = userEvent.setup();
    renderSection([]);
    await screen.findByText("No topics yet");
    act(() => useNavigation.getState().startCreate("topics"));
    await user.type(await screen.findByRole("textbox", { name: "Topic name" }), "Once");
    await user.dblClick(screen.getByRole("button", { name: /^Add/ }));
    await waitFor(() => expect(screen.queryByTestId("create-panel")).toBeNull());
    expect(core.sent("create_topic")).toHaveLength(1);
  });

  it("creates a topic from the panel and selects it", async () => {
    const user = userEvent.setup();
    renderSection([]);
    expect(await screen.findByText("No topics yet")).toBeTruthy();
    act(() => useNavigation.getState().startCreate("topics"));
    await user.type(
      await screen.findByRole("textbox", { name: "Topic name" }),
      "  Pricing {Enter}",
    );
    await waitFor(() => expect(screen.queryByTestId("create-panel")).toBeNull());
    expect(core.sent("create_topic")).toEqual([
      { projectId: "p1", name: "Pricing", description: "" },
    ]);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Pricing");
  });
});

// The nearest element around `element` holding a topic card's button: the card it belongs to.
function cardAround(element: Element): Element {
  let at: Element | null = element;
  while (at && !at.querySelector("button[aria-pressed]")) at = at.parentElement;
  if (!at) throw new Error("not within a card");
  return at;
}
const cardNamed = (name: string) => cardAround(screen.getByRole("button", { name }));

describe("a topic card drawn for another topic after a search", () => {
  // A search for "x" leaves out Apple: each other topic moves one card earlier.
  const fruit = () => [
    wireTopic("a", { name: "Apple" }),
    wireTopic("b", { name: "Berry x" }),
    wireTopic("c", { name: "Cherry x" }),
    wireTopic("d", { name: "Date x" }),
  ];

  it("leaves a refusal and a Delete? question with their topics, and deletes the topic asked about", async () => {
    const user = userEvent.setup();
    renderSection(fruit());
    core.refuse.delete_topic = "the topic is locked";
    await user.click(await screen.findByRole("button", { name: "Delete Berry x" }));
    await user.click(screen.getByRole("button", { name: "Yes" }));
    await screen.findByRole("alert");
    delete core.refuse.delete_topic;
    await user.click(screen.getByRole("button", { name: "Delete Cherry x" }));

    act(() => useHeaderSearch.getState().setQuery("x"));
    await waitFor(() => expect(cards()).toEqual(["Berry x", "Cherry x", "Date x"]));
    expect(cardAround(screen.getByRole("alert"))).toBe(cardNamed("Berry x"));
    expect(cardAround(screen.getByText("Delete?"))).toBe(cardNamed("Cherry x"));
    expect(screen.getAllByRole("alert")).toHaveLength(1);
    expect(screen.getAllByText("Delete?")).toHaveLength(1);

    await user.click(screen.getByRole("button", { name: "Yes" }));
    await waitFor(() => expect(cards()).toEqual(["Berry x", "Date x"]));
    expect(core.sent("delete_topic")).toEqual([{ id: "b" }, { id: "c" }]);
    act(() => useHeaderSearch.getState().setQuery(""));
    await waitFor(() => expect(cards()).toEqual(["Apple", "Berry x", "Date x"]));
    expect(cardAround(screen.getByRole("alert"))).toBe(cardNamed("Berry x"));
  });

  it("asks about one topic at a time", async () => {
    const user = userEvent.setup();
    renderSection(fruit());
    await user.click(await screen.findByRole("button", { name: "Delete Berry x" }));
    await user.click(screen.getByRole("button", { name: "Delete Date x" }));
    expect(cardAround(screen.getByText("Delete?"))).toBe(cardNamed("Date x"));
    expect(screen.getAllByText("Delete?")).toHaveLength(1);
    await user.click(screen.getByRole("button", { name: "No" }));
    expect(screen.queryByText("Delete?")).toBeNull();
  });

  it.each([
    ["its card", "Cherry x"],
    ["its delete button", "Delete Cherry x"],
  ])("keeps the focus on %s with its topic", async (_, name) => {
    renderSection(fruit());
    const button = await screen.findByRole("button", { name });
    act(() => button.focus());
    act(() => useHeaderSearch.getState().setQuery("x"));
    await waitFor(() => expect(cards()).toEqual(["Berry x", "Cherry x", "Date x"]));
    expect(document.activeElement).toBe(screen.getByRole("button", { name }));
    // Gone from the list, its place now Date's: the focus leaves rather than go to Date.
    act(() => useHeaderSearch.getState().setQuery("a"));
    await waitFor(() => expect(cards()).toEqual(["Apple", "Date x"]));
    expect(document.activeElement).toBe(document.body);
  });

  it("keeps the focus with the last topic as its card goes, the list ending a place sooner", async () => {
    renderSection(fruit());
    const button = await screen.findByRole("button", { name: "Delete Date x" });
    act(() => button.focus());
    act(() => useHeaderSearch.getState().setQuery("x"));
    await waitFor(() => expect(cards()).toEqual(["Berry x", "Cherry x", "Date x"]));
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Delete Date x" }));
  });

  it.each([
    ["a short", 0],
    ["a long", 150],
  ])("in %s list scrolls to a topic as it opens, not as a search moves it", async (_, more) => {
    const scrolled = vi.spyOn(Element.prototype, "scrollIntoView").mockImplementation(() => {});
    const scrollTo = vi.fn();
    Object.defineProperty(HTMLElement.prototype, "scrollTo", {
      configurable: true,
      value: scrollTo,
    });
    try {
      const others = Array.from({ length: more }, (_, i) =>
        wireTopic(`o${i}`, { name: `Other ${i}` }),
      );
      renderSection([...fruit(), ...others], "c");
      await screen.findByRole("button", { name: "Cherry x", pressed: true });
      await waitFor(() => expect(scrolled).toHaveBeenCalled());
      scrolled.mockClear();
      scrollTo.mockClear();
      act(() => useHeaderSearch.getState().setQuery("x"));
      await waitFor(() => expect(cards().sort()).toEqual(["Berry x", "Cherry x", "Date x"]));
      await act(() => new Promise((done) => setTimeout(done, 50)));
      expect([scrolled.mock.calls.length, scrollTo.mock.calls.length]).toEqual([0, 0]);

      act(() => useNavigation.getState().selectPage("d"));
      await screen.findByRole("button", { name: "Date x", pressed: true });
      await waitFor(() => expect(scrolled).toHaveBeenCalledTimes(1));
      const revealed = scrolled.mock.contexts[0] as Element;
      expect(revealed.contains(screen.getByRole("button", { name: "Date x", pressed: true }))).toBe(
        true,
      );
    } finally {
      scrolled.mockRestore();
      delete (HTMLElement.prototype as { scrollTo?: unknown }).scrollTo;
    }
  });
});

describe("the topic detail", () => {
  it("closes with the resolution typed before, taking the closed look at once, and reopens", async () => {
    const user = userEvent.setup();
    renderSection([wireTopic("t", { name: "Launch" })], "t");
    const box = await screen.findByRole("textbox", { name: "Resolution" });
    await user.type(box, "Ship in May");
    await user.click(screen.getByRole("button", { name: "Open \u2014 close this topic" }));
    expect(core.sent("set_topic_resolution")).toEqual([{ id: "t", resolution: "Ship in May" }]);
    await waitFor(() =>
      expect(core.sent("close_topic")).toEqual([{ id: "t", resolution: "Ship in May" }]),
    );
    expect(screen.getByRole("button", { name: "Closed \u2014 reopen this topic" })).toBeTruthy();
    expect(box.className).toContain("emerald");
    await user.click(screen.getByRole("button", { name: "Closed \u2014 reopen this topic" }));
    await waitFor(() => expect(core.sent("reopen_topic")).toEqual([{ id: "t" }]));
    expect((box as HTMLTextAreaElement).value).toBe("Ship in May");
  });

  it("opens the slash menu in the description, without the topic itself among its topics", async () => {
    renderSection([wireTopic("t", { name: "Launch" }), wireTopic("u", { name: "Budget" })], "t");
    const holder = await screen.findByTestId("topic-description");
    await waitFor(() => expect(holder.querySelector(".ProseMirror")).not.toBeNull());
    const editor = (holder.querySelector(".ProseMirror") as Element & { editor?: Editor }).editor!;
    for (const char of "/to") act(() => void editor.commands.insertContent(char));
    const menu = await screen.findByRole("dialog", { name: "Slash commands" });
    fireEvent.click(within(menu).getByRole("option", { name: /^Topic/ }));
    const results = await screen.findByRole("listbox", { name: "Results" });
    await waitFor(() =>
      expect(
        within(results)
          .getAllByRole("option")
          .map((o) => o.textContent),
      ).toEqual(["Create new topic", "Budget"]),
    );
    fireEvent.click(within(results).getByRole("option", { name: "Budget" }));
    expect(editor.getJSON().content?.[0]?.content).toEqual([
      { type: "topicMention", attrs: { id: "u", name: "Budget" } },
    ]);
  });

  it("a refused close puts the open state back", async () => {
    const user = userEvent.setup();
    renderSection([wireTopic("t", { name: "Launch" })], "t");
    core.refuse.close_topic = "disk full";
    await user.click(await screen.findByRole("button", { name: "Open \u2014 close this topic" }));
    await waitFor(() => expect(core.sent("close_topic")).toHaveLength(1));
    expect(
      await screen.findByRole("button", { name: "Open \u2014 close this topic" }),
    ).toBeTruthy();
  });

  it("saves the typed name on Escape like Enter, and puts an empty name back", async () => {
    const user = userEvent.setup();
    renderSection([wireTopic("t", { name: "Launch" })], "t");
    await user.click(await screen.findByRole("heading", { level: 1 }));
    await user.clear(screen.getByRole("textbox", { name: "Topic name" }));
    await user.type(screen.getByRole("textbox", { name: "Topic name" }), " Release {Escape}");
    await waitFor(() =>
      expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Release"),
    );
    await user.click(screen.getByRole("heading", { level: 1 }));
    await user.clear(screen.getByRole("textbox", { name: "Topic name" }));
    await user.keyboard("{Enter}");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Release");
    expect(core.sent("update_topic")).toEqual([{ id: "t", name: "Release", description: "" }]);
  });

  it("previews a thread of seven messages as two earlier and the last five", async () => {
    const messages = Array.from({ length: 7 }, (_, i) =>
      wireMessage(`m${i}`, "th", `line ${i}`, i),
    );
    renderSection(
      [wireTopic("t")],
      "t",
      [wireThread("th", "t", "Plan"), wireThread("e", "t", "")],
      messages,
    );
    await waitFor(() => expect(screen.getAllByTestId("thread-preview")).toHaveLength(2));
    const previews = screen.getAllByTestId("thread-preview");
    expect(previews[0].textContent).toMatch(/^2 earlier/);
    expect(
      within(previews[0])
        .queryAllByText(/^line /)
        .map((l) => l.textContent),
    ).toEqual(["line 2", "line 3", "line 4", "line 5", "line 6"]);
    expect(previews[1].textContent).toBe("No messages yet");
    expect(
      screen.getByRole("button", { name: "Hide Untitled thread's latest messages" }),
    ).toBeTruthy();
  });

  it("starts a thread and opens it in its panel", async () => {
    const user = userEvent.setup();
    renderSection([wireTopic("t")], "t");
    await screen.findByText("No threads yet. Threads are discussion spaces within this topic.");
    await user.click(screen.getByRole("button", { name: "New thread" }));
    const create = screen.getByRole("button", { name: "Create" }) as HTMLButtonElement;
    expect(create.disabled).toBe(true);
    await user.type(screen.getByRole("textbox", { name: "Thread name" }), " Options {Enter}");
    expect(await screen.findByTestId("overlay-panel")).toBeTruthy();
    expect(screen.getByTestId("thread-title").textContent).toBe("Options");
    expect(core.sent("create_thread")).toEqual([{ topicId: "t", name: "Options" }]);
  });
});

describe("the thread panel", () => {
  // A reply not sent is kept by thread for the life of the page, so each case has a thread of its own.
  let threadId = "";
  let opened = 0;
  async function openThread() {
    const user = userEvent.setup();
    threadId = `th-${(opened += 1)}`;
    renderSection(
      [wireTopic("t")],
      "t",
      [wireThread(threadId, "t", "Plan")],
      [wireMessage("m1", threadId, "hello")],
    );
    await user.click(await screen.findByRole("button", { name: /^Plan/ }));
    await screen.findByTestId("overlay-panel");
    await waitFor(() => expect(composerEditor()).toBeDefined());
    // The composer takes the caret a frame after its editor is made: a click before that frame
    // would have its focus taken away.
    await waitFor(() =>
      expect(document.activeElement).toBe(
        screen.getByTestId("message-composer").querySelector(".ProseMirror"),
      ),
    );
    return user;
  }

  const enter = () =>
    fireEvent.keyDown(screen.getByTestId("message-composer").querySelector(".ProseMirror")!, {
      key: "Enter",
    });

  it("sends nothing for an empty composer, and sends a code block alone", async () => {
    await openThread();
    enter();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(core.sent("add_message")).toEqual([]);
    act(() => void composerEditor().commands.setCodeBlock());
    enter();
    await waitFor(() => expect(core.sent("add_message")).toHaveLength(1));
    const sent = core.sent("add_message")[0];
    expect([sent.threadId, sent.author]).toEqual([threadId, ""]);
    expect(JSON.parse(String(sent.body)).content[0].type).toBe("codeBlock");
    await waitFor(() => expect(screen.getAllByTestId("message-body")).toHaveLength(2));
  });

  it("opens the slash menu in the composer: Enter chooses there, and Enter in a checklist sends nothing", async () => {
    await openThread();
    const editor = composerEditor();
    for (const char of "/che") act(() => void editor.commands.insertContent(char));
    const menu = await screen.findByRole("dialog", { name: "Slash commands" });
    expect(
      within(menu)
        .getAllByRole("option")
        .map((o) => o.getAttribute("data-command")),
    ).toEqual(["checklist"]);
    enter();
    expect(screen.queryByRole("dialog", { name: "Slash commands" })).toBeNull();
    expect(editor.getJSON().content?.[0]?.type).toBe("todoList");
    act(() => void editor.commands.insertContent("milk"));
    enter();
    expect(editor.getJSON().content?.[0]?.content).toHaveLength(2);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(core.sent("add_message")).toEqual([]);
  });

  it("keeps a reply not sent when the panel is closed and opened again, until it is sent", async () => {
    const user = await openThread();
    act(() => void composerEditor().commands.insertContent("half a thought"));
    fireEvent.click(screen.getByTestId("overlay-scrim"));
    await waitFor(() => expect(screen.queryByTestId("overlay-panel")).toBeNull());
    await user.click(screen.getByRole("button", { name: /^Plan/ }));
    await waitFor(() => expect(composerEditor()).toBeDefined());
    expect(composerEditor().getText()).toBe("half a thought");
    enter();
    await waitFor(() => expect(core.sent("add_message")).toHaveLength(1));
    await waitFor(() => expect(composerEditor().getText()).toBe(""));
    fireEvent.click(screen.getByTestId("overlay-scrim"));
    await waitFor(() => expect(screen.queryByTestId("overlay-panel")).toBeNull());
    await user.click(screen.getByRole("button", { name: /^Plan/ }));
    await waitFor(() => expect(composerEditor()).toBeDefined());
    expect(composerEditor().getText()).toBe("");
  });

  it("sends one message for a quick second Enter", async () => {
    await openThread();
    act(() => void composerEditor().commands.insertContent("once"));
    enter();
    enter();
    await waitFor(() => expect(screen.getAllByTestId("message-body")).toHaveLength(2));
    expect(core.sent("add_message")).toHaveLength(1);
  });

  it("renames the thread in its title and row, and deletes a message", async () => {
    const user = await openThread();
    await user.click(screen.getByTestId("thread-title"));
    await user.clear(screen.getByRole("textbox", { name: "Thread name" }));
    await user.type(screen.getByRole("textbox", { name: "Thread name" }), "Roadmap{Enter}");
    await waitFor(() => expect(screen.getByTestId("thread-title").textContent).toBe("Roadmap"));
    expect(screen.getByRole("button", { name: "Hide Roadmap's latest messages" })).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Delete message" }));
    await waitFor(() =>
      expect(screen.getByTestId("message-list").textContent).toBe("No messages yet"),
    );
  });

  it("hands the focus to the next message after a deletion, and to the composer after the last", async () => {
    const user = await openThread();
    act(() => void composerEditor().commands.insertContent("second"));
    enter();
    await waitFor(() => expect(screen.getAllByTestId("message-body")).toHaveLength(2));
    const [first] = screen.getAllByRole("button", { name: "Delete message" });
    await user.click(first);
    await waitFor(() => expect(screen.getAllByTestId("message-body")).toHaveLength(1));
    const [left] = screen.getAllByRole("button", { name: "Delete message" });
    await waitFor(() => expect(document.activeElement).toBe(left));
    await user.keyboard("{Enter}");
    await waitFor(() => expect(screen.queryAllByTestId("message-body")).toHaveLength(0));
    await waitFor(() =>
      expect(document.activeElement).toBe(
        screen.getByTestId("message-composer").querySelector(".ProseMirror"),
      ),
    );
  });

  it("is dragged between 320 and 720 px wide and opens again at 420", async () => {
    const user = await openThread();
    const width = () => screen.getByTestId("overlay-panel").querySelector("aside")!.style.width;
    const dragTo = (x: number) => {
      fireEvent.mouseDown(screen.getByTestId("side-panel-resize"), { button: 0, clientX: 1000 });
      fireEvent.mouseMove(document, { clientX: x });
      fireEvent.mouseUp(document, { clientX: x });
    };
    expect(width()).toBe("420px");
    dragTo(1200);
    expect(width()).toBe("320px");
    dragTo(0);
    expect(width()).toBe("720px");
    await user.click(
      within(screen.getByTestId("overlay-panel")).getByRole("button", { name: "Close" }),
    );
    await user.click(screen.getByRole("button", { name: /^Plan/ }));
    expect(width()).toBe("420px");
  });

  it("closes on a click on the scrim, and after its thread is deleted", async () => {
    const user = await openThread();
    await user.click(screen.getByTestId("overlay-scrim"));
    expect(screen.queryByTestId("overlay-panel")).toBeNull();
    await user.click(screen.getByRole("button", { name: /^Plan/ }));
    await user.click(await screen.findByRole("button", { name: "Delete thread" }));
    await waitFor(() => expect(screen.queryByTestId("overlay-panel")).toBeNull());
    expect(core.threads).toEqual([]);
  });
});
