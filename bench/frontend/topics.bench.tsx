// The topics section over 500 topics, one of them with a thread of 1,000 messages: a first render
// of the cards beside a bare list of the same cards, and the thread opened from the open topic
// (its panel draws every message in a read-only editor) beside 1,000 bare read-only editors
// opened on the same documents (the floor: what the editor library itself costs). The screen
// with the topic open but no thread shows what the opening adds. A sample of the first render
// draws the list and takes it down again, both timed, for the cards and the floor alike. An
// opening of the thread group is timed alone: what it opened is closed after it, outside the
// timed part, and each is one sample (the thread and the floor without a warm-up: one takes
// minutes here, every editor costing tens of milliseconds, more the more editors the page
// holds). The whole run takes six to eight minutes on a busy machine of eight cores.
// Run by hand: bench/frontend/run topics.bench.tsx

import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { Editor } from "@tiptap/core";
import { afterAll, bench, describe } from "vitest";
import { queryKeys } from "../../frontend/src/frame/bridge";
import {
  initialNavigationState,
  useNavigation,
} from "../../frontend/src/frame/navigation";
import {
  openMessage,
  topicEditorExtensions,
} from "../../frontend/src/topics/richText";
import {
  fakeTopics,
  wireMessage,
  wireThread,
  wireTopic,
} from "../../frontend/src/topics/testing/fakeTopics";
import { TopicsSection } from "../../frontend/src/topics/TopicsSection";

const TOPICS = 500;
const MESSAGES = 1_000;
const rtt = (name: string) => `urn:qd:node:rtt:${name}`;

const topics = Array.from({ length: TOPICS }, (_, i) =>
  wireTopic(`t${i}`, {
    name: `Topic ${i} ${i % 3 === 0 ? "budget" : "hiring"}`,
    state: i % 4 === 0 ? "closed" : "open",
    resolution: i % 4 === 0 ? `Settled in round ${i}` : "",
    descriptionNodes:
      i % 2 === 0
        ? [
            {
              type: rtt("paragraph"),
              children: [
                { type: rtt("text"), text: `What we decide about item ${i}` },
              ],
            },
          ]
        : undefined,
  }),
);
const threads = [wireThread("th", "t0", "Plan")];
const messages = Array.from({ length: MESSAGES }, (_, i) =>
  wireMessage(
    `m${i}`,
    "th",
    `Message ${i} of the long thread, with a sentence after it.`,
    i % 60,
  ),
);
// Every command the section may send answers as the core would.
fakeTopics(topics, threads, messages);

function client(): QueryClient {
  const queries = new QueryClient({
    defaultOptions: { queries: { staleTime: Infinity, retry: false } },
  });
  queries.setQueryData(queryKeys.topics("p1"), topics);
  queries.setQueryData(queryKeys.threads("t0"), threads);
  queries.setQueryData(queryKeys.messages("th"), messages);
  return queries;
}

function showSection(selected: string | null) {
  useNavigation.setState({
    ...initialNavigationState(),
    selectedProjectId: "p1",
    selectedSection: "topics",
    selectedPageId: selected,
    sectionPages: { topics: selected },
  });
  return render(
    <QueryClientProvider client={client()}>
      <TopicsSection projectId="p1" />
    </QueryClientProvider>,
  );
}

afterAll(() => cleanup());

// What an opening opened, closed by the bench's teardown, outside the timed part.
const opened: (() => void)[] = [];
const closeLater = (close: () => void) => void opened.push(close);
const closeOpened = () => opened.splice(0).forEach((close) => close());

// One timed opening, no warm-up, in a page that holds nothing of an earlier one: the editor
// binding destroys an unmounted editor on a timer, so the setup lets those timers run first.
// The functions are async so that the bench library does not call them once more, untimed, to
// learn whether they answer a promise (that opening would stay in the page while the timed one
// runs).
const oneOpening = {
  warmupIterations: 0,
  warmupTime: 0,
  iterations: 1,
  time: 0,
  setup: () => new Promise<void>((settled) => setTimeout(settled, 20)),
  teardown: closeOpened,
};

describe("topics section with 500 topics, first render", () => {
  bench(
    "first render of the cards",
    () => {
      const view = showSection(null);
      const cards = view.container.querySelectorAll("[aria-pressed]").length;
      if (cards !== TOPICS) throw new Error(`${cards} cards drawn`);
      view.unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );

  // The least a list of these cards must draw: a button per topic with its name, state and line.
  bench(
    "floor: a bare list of the same cards",
    () => {
      const view = render(
        <ul>
          {topics.map((topic) => (
            <li key={topic.id}>
              <button
                type="button"
                aria-label={topic.name}
                aria-pressed={false}
              >
                {topic.state === "closed" && <span>Closed</span>}
                <span>{topic.name}</span>
                {topic.descriptionNodes !== undefined && (
                  <span>{`What we decide about item ${topic.id}`}</span>
                )}
              </button>
            </li>
          ))}
        </ul>,
      );
      view.unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );
});

describe("opening a thread of 1,000 messages", () => {
  // First, and with a warm-up: this opening is short enough that a cold start, or the garbage
  // of an opening of 1,000 editors before it, would show in its one sample.
  bench(
    "the open topic, no thread opened",
    async () => {
      const view = showSection("t0");
      closeLater(() => view.unmount());
    },
    { ...oneOpening, warmupIterations: 1 },
  );

  bench(
    "the open topic, its thread opened and drawn",
    async () => {
      const view = showSection("t0");
      closeLater(() => view.unmount());
      const row = view.container.querySelector(
        '[data-thread-row="th"] > div > button:last-child',
      );
      if (!row) throw new Error("no thread row");
      act(() => void fireEvent.click(row));
      const panels = document.querySelectorAll('[data-testid="message-list"]');
      if (panels.length !== 1)
        throw new Error(`${panels.length} thread panels`);
      const drawn = panels[0]!.querySelectorAll(".ProseMirror p").length;
      if (drawn !== MESSAGES) throw new Error(`${drawn} messages drawn`);
    },
    oneOpening,
  );

  const documents = messages.map(
    (message) => openMessage(message.body).document,
  );
  bench(
    "floor: 1,000 bare read-only editors opened on the same documents",
    async () => {
      const holder = document.createElement("div");
      document.body.append(holder);
      const editors = documents.map((content) => {
        const place = document.createElement("div");
        holder.append(place);
        return new Editor({
          element: place,
          extensions: topicEditorExtensions(),
          content,
          editable: false,
        });
      });
      closeLater(() => {
        editors.forEach((editor) => editor.destroy());
        holder.remove();
      });
    },
    oneOpening,
  );
});
