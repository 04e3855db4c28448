import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { Editor } from "@tiptap/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { testClient, withClient } from "../tasks/testing/render";
import { MessageBody, UNSHOWN_MESSAGE_NOTICE } from "./MessageBody";
import { fakeTopics, wireTopic, type FakeTopics } from "./testing/fakeTopics";
import { TopicDescriptionEditor, UNSHOWN_DESCRIPTION_NOTICE } from "./TopicDescriptionEditor";

const TEXT = "urn:qd:node:rtt:text";
const paragraph = (text: string, marks?: unknown[]) => ({
  type: "urn:qd:node:rtt:paragraph",
  children: [{ type: TEXT, text, ...(marks ? { marks } : {}) }],
});

let core: FakeTopics;

beforeEach(() => {
  core = fakeTopics([wireTopic("t")]);
});

function renderDescription(nodes: unknown) {
  const Wrapper = withClient(testClient());
  const view = render(
    <Wrapper>
      <TopicDescriptionEditor topicId="t" projectId="p1" nodes={nodes} />
    </Wrapper>,
  );
  const dom = () => view.container.querySelector(".ProseMirror") as Element & { editor?: Editor };
  return { ...view, dom, editor: () => dom().editor! };
}

const saves = () => core.sent("save_topic_description_nodes");

describe("a stored description that cannot be shown", () => {
  it.each([
    ["an object", { nodes: [] }],
    ["a number", 7],
    ["a list with an unknown node", [{ type: "urn:qd:node:rtt:sparkle", children: [] }]],
    ["a list with an unknown mark", [paragraph("x", [{ type: "glitter" }])]],
  ])(
    "%s opens empty with a notice and is not written over by a blur or by leaving",
    async (_n, stored) => {
      const view = renderDescription(stored);
      await waitFor(() => expect(view.dom().editor).toBeDefined());
      expect(screen.getByRole("note").textContent).toBe(UNSHOWN_DESCRIPTION_NOTICE);
      expect(view.editor().getText()).toBe("");
      fireEvent.focus(view.dom());
      fireEvent.blur(view.dom());
      view.unmount();
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(saves()).toEqual([]);
    },
  );

  it("is replaced by what the user writes there", async () => {
    const view = renderDescription({ nodes: [] });
    await waitFor(() => expect(view.dom().editor).toBeDefined());
    act(() => void view.editor().commands.insertContent("mine"));
    expect(screen.queryByRole("note")).toBeNull();
    fireEvent.blur(view.dom());
    await waitFor(() => expect(saves()).toHaveLength(1));
    expect(JSON.parse(String(saves()[0].nodesJson))).toEqual([
      {
        type: "urn:qd:node:rtt:paragraph",
        attrs: { textAlign: null },
        children: [{ type: TEXT, text: "mine" }],
      },
    ]);
  });
});

describe("a description that can be shown", () => {
  afterEach(() => void vi.useRealTimers());

  it("is written once typing rests and not again by a blur, and never when left unchanged", async () => {
    const view = renderDescription([paragraph("Hello")]);
    await waitFor(() => expect(view.dom().editor).toBeDefined());
    expect(view.editor().getText()).toBe("Hello");
    expect(screen.queryByRole("note")).toBeNull();
    fireEvent.focus(view.dom());
    fireEvent.blur(view.dom());
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(saves()).toEqual([]);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    act(() => void view.editor().commands.insertContent(" there"));
    await act(() => vi.advanceTimersByTimeAsync(900));
    expect(saves()).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(saves()).toHaveLength(1);
    expect(JSON.parse(String(saves()[0].nodesJson))[0].children).toEqual([
      { type: TEXT, text: " thereHello" },
    ]);
    fireEvent.blur(view.dom());
    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(saves()).toHaveLength(1);
  });
});

describe("a message body", () => {
  const shown = (body: string) => {
    render(<MessageBody body={body} />);
    return screen.getByTestId("message-body");
  };

  it("shows plain text as one paragraph, without a notice", async () => {
    const body = shown("just words");
    await waitFor(() => expect(body.querySelectorAll("p")).toHaveLength(1));
    expect(body.textContent).toBe("just words");
  });

  it("shows a document this version cannot show as its plain text, with a notice", async () => {
    const odd = JSON.stringify({
      type: "doc",
      content: [
        { type: "paragraph", content: [{ type: "text", text: "kept words" }] },
        {
          type: "hologram",
          content: [{ type: "paragraph", content: [{ type: "text", text: "more" }] }],
        },
      ],
    });
    const body = shown(odd);
    await waitFor(() => expect(body.querySelector(".tiptap")?.textContent).toBe("kept wordsmore"));
    expect(screen.getByRole("note").textContent).toBe(UNSHOWN_MESSAGE_NOTICE);
  });

  // Only a node with a view of its own shows more in an editor than in the drawing.
  it.each([
    ["plain text", "just words", false],
    [
      "a formatted document",
      JSON.stringify({
        type: "doc",
        content: [
          { type: "heading", attrs: { level: 2 }, content: [{ type: "text", text: "Plan" }] },
          {
            type: "bulletList",
            content: [
              {
                type: "listItem",
                content: [
                  {
                    type: "paragraph",
                    content: [{ type: "text", text: "bold", marks: [{ type: "bold" }] }],
                  },
                ],
              },
            ],
          },
        ],
      }),
      false,
    ],
    [
      "a checklist",
      JSON.stringify({
        type: "doc",
        content: [
          {
            type: "todoList",
            content: [
              {
                type: "todoItem",
                attrs: { checked: true },
                content: [{ type: "paragraph", content: [{ type: "text", text: "done" }] }],
              },
            ],
          },
        ],
      }),
      true,
    ],
  ])("draws %s with an editor only when it holds a live node", async (_, stored, live) => {
    const body = shown(stored);
    await waitFor(() => expect(body.querySelector(".tiptap")).not.toBeNull());
    expect(body.querySelector(".ProseMirror") !== null).toBe(live);
    expect(body.querySelector(".rich-static") !== null).toBe(!live);
    if (live) expect(body.querySelector("input[type=checkbox]")).not.toBeNull();
  });
});
