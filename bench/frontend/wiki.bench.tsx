// The wiki search over 500 pages with their blocks, as it runs on every keystroke: the matching
// with the pages' texts already known (every keystroke after the first), the first keystroke
// (which works the texts out), and the section's render of the results. The floor is a plain
// scan of the same texts for the same query, the least any search must do.
// Run by hand: bench/frontend/run wiki

import { act, cleanup, render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { afterAll, bench, describe } from "vitest";
import { Node as NodeRecord, queryKeys } from "../../frontend/src/frame/bridge";
import { useHeaderSearch } from "../../frontend/src/frame/main/headerSlots";
import { initialNavigationState, useNavigation } from "../../frontend/src/frame/navigation";
import type { WikiPageWithNodes } from "../../frontend/src/wiki/model";
import { pageSearchText, searchPages } from "../../frontend/src/wiki/search";
import { WikiSection } from "../../frontend/src/wiki/WikiSection";

const PAGES = 500;
const BLOCKS_PER_PAGE = 12;
const WORDS = "plan budget meeting review launch quarter design travel costs notes".split(" ");

const text = (t: string) => ({ type: "urn:qd:node:rtt:text", text: t });
const sentence = (seed: number) =>
  Array.from({ length: 14 }, (_, i) => WORDS[(seed * 7 + i * 3) % WORDS.length]).join(" ");

function makePages(): WikiPageWithNodes[] {
  return Array.from({ length: PAGES }, (_, p) => ({
    id: `w${p}`,
    projectId: "p1",
    parentPageId: p % 5 === 0 || p === 0 ? null : `w${p - (p % 5)}`,
    title: `Page ${p} ${WORDS[p % WORDS.length]}`,
    position: p,
    createdAt: "",
    updatedAt: "",
    nodes: Array.from({ length: BLOCKS_PER_PAGE }, (_, b) =>
      NodeRecord.fromWire({
        id: `w${p}-g${b}`,
        type: "urn:qd:node:wiki-content-group",
        contextId: `w${p}`,
        contextType: "wiki",
        position: 0,
        createdAt: "",
        updatedAt: "",
        content: {
          nodes: [
            {
              type: "urn:qd:node:rtt:heading",
              attrs: { level: 2, textAlign: null },
              children: [text(`Section ${b}`)],
            },
            {
              type: "urn:qd:node:rtt:paragraph",
              attrs: { textAlign: null },
              children: [
                text(sentence(p + b)),
                { type: "urn:qd:node:rtt:text", text: " bold", marks: [{ type: "bold" }] },
                { type: "urn:qd:node:rtt:wiki-mention", attrs: { id: "w1", title: "Page 1" } },
                text(`${sentence(p * b)} page${p}block${b}`),
              ],
            },
          ],
        },
      }),
    ),
  }));
}

const pages = makePages();
// The same pages as fresh records, so that every run of the first keystroke starts cold.
const freshCopies = () => pages.map((page) => ({ ...page }));
const KEYSTROKES = ["p", "pa", "pag", "page", "page4", "page49", "page499", "page499b"];
const joined = pages.map((page) => ({
  title: page.title.toLowerCase(),
  text: pageSearchText(page.nodes).toLowerCase(),
}));

describe("wiki search over 500 pages, one keystroke", () => {
  searchPages(pages, "warm");

  bench("floor: scan of the known texts", () => {
    for (const query of KEYSTROKES) {
      let hits = 0;
      for (const page of joined)
        if (page.text.includes(query) || page.title.includes(query)) hits += 1;
      if (hits < 0) throw new Error("unreachable");
    }
  });

  bench("search with the texts known", () => {
    for (const query of KEYSTROKES) searchPages(pages, query);
  });

  bench(
    "first keystroke: texts worked out",
    () => {
      searchPages(freshCopies(), "page49");
    },
    { iterations: 30, warmupIterations: 3 },
  );
});

describe("wiki section over 500 pages, typing a query", () => {
  afterAll(() => cleanup());
  const client = new QueryClient({
    defaultOptions: { queries: { staleTime: Infinity, retry: false } },
  });
  client.setQueryData(queryKeys.wikiPages("p1"), pages.map(({ nodes: _n, ...page }) => page));
  client.setQueryData([...queryKeys.wikiPages("p1"), "with-nodes"], pages);
  useNavigation.setState({
    ...initialNavigationState(),
    selectedProjectId: "p1",
    selectedSection: "wiki",
  });
  render(
    <QueryClientProvider client={client}>
      <WikiSection projectId="p1" />
    </QueryClientProvider>,
  );

  // Each keystroke narrows the list: from every page ("p") to one ("page499b").
  bench(
    "render of the results, the query typed letter by letter",
    () => {
      for (const query of KEYSTROKES) act(() => useHeaderSearch.getState().setQuery(query));
      act(() => useHeaderSearch.getState().setQuery(""));
    },
    { iterations: 10, warmupIterations: 2 },
  );

  bench(
    "render of the results, a narrow query typed letter by letter",
    () => {
      for (const query of KEYSTROKES.slice(4)) act(() => useHeaderSearch.getState().setQuery(query));
      act(() => useHeaderSearch.getState().setQuery(""));
    },
    { iterations: 10, warmupIterations: 2 },
  );
});
