// The search palette over 10,000 pages, meetings and deadlines of ten projects, beside the same
// palette over 100: opening it (the first rows drawn), and one key typed into its query (the
// query turns from "me" to "mee" and back, a key each sample). jsdom lays nothing out, so the
// list is given the height that it has in a window of 800 pixels.
// Run by hand: bench/frontend/run palette

import { cleanup, fireEvent, render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { afterAll, bench, describe } from "vitest";
import { queryKeys } from "../../frontend/src/frame/bridge";
import {
  initialNavigationState,
  useNavigation,
} from "../../frontend/src/frame/navigation";
import { installCommandShell } from "../../frontend/src/frame/shared/testing/commandShell";
import { SearchPalette } from "../../frontend/src/app/palette/SearchPalette";

// jsdom has no ResizeObserver; the list library measures its list with one.
globalThis.ResizeObserver ??= class {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
};
Element.prototype.scrollIntoView ??= () => {};
Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
  configurable: true,
  get(this: HTMLElement) {
    return this.hasAttribute("cmdk-list") ? 480 : 0;
  },
});

const projects = Array.from({ length: 10 }, (_, i) => ({
  id: `p${i}`,
  name: `Project ${i}`,
  imageDataUrl: "",
  sections: [],
  createdAt: "",
  updatedAt: "",
}));
const words = ["budget", "hiring", "launch", "review", "roadmap", "meeting"];

// Four in ten records pages, three meetings, three deadlines, spread over the projects.
function client(records: number): QueryClient {
  const queries = new QueryClient({
    defaultOptions: { queries: { staleTime: Infinity, retry: false } },
  });
  queries.setQueryData(queryKeys.projects(), projects);
  const share = (part: number) => Math.round((records * part) / 10 / 10);
  for (const [p, project] of projects.entries()) {
    queries.setQueryData(
      queryKeys.wikiPages(project.id),
      Array.from({ length: share(4) }, (_, i) => ({
        id: `w${p}-${i}`,
        projectId: project.id,
        parentPageId: null,
        title: `Page ${i} ${words[i % words.length]}`,
        position: i,
      })),
    );
    queries.setQueryData(
      queryKeys.meetings(project.id),
      Array.from({ length: share(3) }, (_, i) => ({
        id: `m${p}-${i}`,
        projectId: project.id,
        title: `Meeting ${i} ${words[(i + 2) % words.length]}`,
        date: `2030-0${(i % 9) + 1}-1${i % 10}T09:00:00Z`,
      })),
    );
  }
  queries.setQueryData(
    queryKeys.allDeadlines(),
    Array.from({ length: share(3) * 10 }, (_, i) => ({
      id: `d${i}`,
      projectId: `p${i % 10}`,
      name: `Deadline ${i} ${words[(i + 4) % words.length]}`,
      date: "2030-06-01",
      description: "",
      done: false,
      createdAt: "",
    })),
  );
  return queries;
}

installCommandShell();
const large = client(10_000);
const small = client(100);

function open(queries: QueryClient) {
  useNavigation.setState(initialNavigationState());
  const view = render(
    <QueryClientProvider client={queries}>
      <SearchPalette onClose={() => {}} />
    </QueryClientProvider>,
  );
  if (view.baseElement.querySelectorAll("[cmdk-item]").length < 10)
    throw new Error("the palette drew too few rows");
  return view;
}

afterAll(() => cleanup());

describe("search palette, open", () => {
  bench("open over 10,000 records", () => open(large).unmount(), {
    iterations: 20,
    warmupIterations: 2,
  });
  bench("floor: open over 100 records", () => open(small).unmount(), {
    iterations: 20,
    warmupIterations: 2,
  });
});

// The palette typed into last; it is taken down when another is opened, so that the query field
// found is always the one of the palette measured.
let typed: ReturnType<typeof open> | undefined;

function typing(queries: QueryClient) {
  let view: ReturnType<typeof open> | undefined;
  let longer = false;
  return () => {
    if (!view) {
      typed?.unmount();
      view = typed = open(queries);
      fireEvent.change(view.baseElement.querySelector("[cmdk-input]")!, {
        target: { value: "me" },
      });
    }
    longer = !longer;
    fireEvent.change(view.baseElement.querySelector("[cmdk-input]")!, {
      target: { value: longer ? "mee" : "me" },
    });
    if (view.baseElement.querySelectorAll("[cmdk-item]").length < 10)
      throw new Error("the palette drew too few rows");
  };
}

describe("search palette, one key", () => {
  bench("one key over 10,000 records", typing(large), {
    iterations: 20,
    warmupIterations: 2,
  });
  bench("floor: one key over 100 records", typing(small), {
    iterations: 20,
    warmupIterations: 2,
  });
});
