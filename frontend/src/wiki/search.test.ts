import { describe, expect, it } from "vitest";
import type { WikiPageWithNodes } from "./model";
import { indexPages, pageSearchText, resultsHeading, searchPages, searchSnippet } from "./search";

const text = (t: string) => ({ type: "urn:qd:node:rtt:text", text: t });
const paragraph = (...children: unknown[]) => ({
  type: "urn:qd:node:rtt:paragraph",
  attrs: { textAlign: null },
  children,
});
const group = (...nodes: unknown[]) => ({
  type: "urn:qd:node:wiki-content-group",
  content: { nodes },
});

const LETTERS = "abcdefghijklmnopqrstuvwxyz";
const filler = (n: number) => Array.from({ length: n }, (_, i) => LETTERS[i % 26]).join("");

describe("searchSnippet", () => {
  it.each([
    [
      "a match 10 characters in",
      `${filler(10)}KEY${filler(100)}`,
      `${filler(10)}KEY${filler(60)}…`,
    ],
    ["a match exactly 40 in", `${filler(40)}KEY${filler(60)}`, `${filler(40)}KEY${filler(60)}`],
    ["a match 41 in", `${filler(41)}KEY${filler(60)}`, `…${filler(41).slice(1)}KEY${filler(60)}`],
    ["a match 61 from the end", `KEY${filler(61)}`, `KEY${filler(60)}…`],
    ["blanks at the cut", `${filler(5)}${" ".repeat(40)}KEY  `, "…KEY"],
  ])("%s", (_what, body, snippet) => {
    expect(searchSnippet(body, "key")).toBe(snippet);
  });

  it("has none without a match", () => {
    expect(searchSnippet("nothing here", "key")).toBeNull();
  });
});

describe("pageSearchText", () => {
  it("reads the rich text of content groups and the words of other blocks", () => {
    const nodes = [
      group(
        paragraph(text("Hello "), { type: "urn:qd:node:rtt:hard-break" }, text("world")),
        {
          type: "urn:qd:node:rtt:bullet-list",
          children: [{ type: "urn:qd:node:rtt:list-item", children: [paragraph(text("item"))] }],
        },
        { type: "urn:qd:node:rtt:markdown-file", attrs: { path: "/notes/a.md" } },
        paragraph(text("see "), {
          type: "urn:qd:node:rtt:wiki-mention",
          attrs: { id: "w", title: "Plan" },
        }),
      ),
      { type: "urn:qd:node:heading", content: { level: 2, text: "Costs", type: "hidden" } },
      { type: "urn:qd:node:radiobutton", content: { label: "Go?", options: ["Yes", "No"] } },
      { type: "urn:qd:node:wiki-content-group", content: { nodes: "not a list" } },
    ];
    expect(pageSearchText(nodes)).toBe("Hello  world item /notes/a.md see Plan  Costs Go? Yes No ");
  });
});

const page = (id: string, title: string, nodes: unknown[] = []): WikiPageWithNodes => ({
  id,
  projectId: "p",
  parentPageId: null,
  title,
  position: 0,
  createdAt: "",
  updatedAt: "",
  nodes: nodes as WikiPageWithNodes["nodes"],
});

describe("searchPages", () => {
  const pages = [
    page("a", "Roadmap", [group(paragraph(text("The Budget is tight")))]),
    page("b", "Budget"),
    page("c", "Notes", [{ type: "urn:qd:node:heading", content: { level: 2, text: "Q3 costs" } }]),
    page("d", "Files", [
      group({ type: "urn:qd:node:rtt:markdown-file", attrs: { path: "/a/q3.md" } }),
    ]),
    page("e", "Mixed", [group(paragraph(text("alpha")), paragraph(text("beta")))]),
    page("f", "Empty"),
  ];
  const index = indexPages(pages);

  // The query comes trimmed and lower-cased; titles and texts match whatever their case.
  it.each([
    [
      "budget",
      [
        ["a", "The Budget is tight"],
        ["b", null],
      ],
    ],
    ["roadmap", [["a", null]]],
    [
      "q3",
      [
        ["c", "Q3 costs"],
        ["d", "/a/q3.md"],
      ],
    ],
    ["alpha beta", [["e", "alpha beta"]]],
    ["level", []],
    ["2", []],
    ["", []],
  ])("%j finds %j, in list order, a snippet only for a text match", (query, hits) => {
    expect(searchPages(index, query).map((hit) => [hit.page.id, hit.snippet])).toEqual(hits);
  });

  it("hands back the page records it was given", () => {
    expect(searchPages(index, "empty")[0].page).toBe(pages[5]);
  });

  it.each([
    [0, "Q", '0 results for "Q"'],
    [1, "Plan", '1 result for "Plan"'],
    [2, "Big Plan", '2 results for "Big Plan"'],
  ])("%i hits for %s read %s", (count, typed, heading) => {
    expect(resultsHeading(count, typed)).toBe(heading);
  });
});
