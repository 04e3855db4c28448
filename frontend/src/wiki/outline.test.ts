import { describe, expect, it } from "vitest";
import { toBacklink, wikiSubtreeIds, childPages, type WikiPage } from "./model";
import {
  contentGroups,
  countWords,
  currentHeadingIndex,
  headingElement,
  pageOutline,
  readingMinutes,
  type TreeNode,
} from "./outline";

const text = (t: string) => ({ type: "urn:qd:node:rtt:text", text: t });
const heading = (level: unknown, ...children: unknown[]) => ({
  type: "urn:qd:node:rtt:heading",
  attrs: { level, textAlign: null },
  children,
});
const paragraph = (words: string) => ({
  type: "urn:qd:node:rtt:paragraph",
  children: [text(words)],
});
const group = (id: string, position: number, ...nodes: unknown[]): TreeNode => ({
  id,
  type: "urn:qd:node:wiki-content-group",
  position,
  content: { nodes },
});
const block = (id: string, position: number, ...children: TreeNode[]): TreeNode => ({
  id,
  type: "urn:qd:node:wiki-block",
  position,
  content: {},
  children,
});

describe("reading time", () => {
  it.each([
    [0, 1],
    [200, 1],
    [201, 2],
    [1000, 5],
  ])("%i words read in %i min", (words, minutes) => {
    expect(readingMinutes(words)).toBe(minutes);
  });

  it("counts the words of every content group, blocks in position order", () => {
    const tree = [
      block("b2", 5, group("g2", 0, paragraph("three  more\twords"))),
      block("b1", 1, group("g1", 0, paragraph(" one two "), heading(2, text("Title")))),
    ];
    expect(contentGroups(tree).map((g) => g.id)).toEqual(["g1", "g2"]);
    expect(countWords(contentGroups(tree))).toBe(6);
  });
});

describe("the outline", () => {
  it("lists level 1 to 3 headings with their texts, counting empty ones in their place", () => {
    const tree = [
      block(
        "b1",
        0,
        group(
          "g1",
          0,
          heading(1, text("  Intro  "), text("duction")),
          heading(4, text("Deep")),
          heading(2),
          heading(3, text("a   b")),
          heading("x", text("Odd level")),
        ),
      ),
      block("b2", 1, group("g2", 0, paragraph("no headings"))),
    ];
    const outline = pageOutline(contentGroups(tree));
    expect(outline.headings.map((h) => [h.key, h.level, h.text])).toEqual([
      ["g1:0", 1, "Intro duction"],
      ["g1:2", 3, "a b"],
      ["g1:3", 1, "Odd level"],
    ]);
    expect(outline.counts).toEqual({ g1: 4, g2: 0 });
  });

  it("follows a group whose content was replaced, and a content shared by two groups", () => {
    const before = group("g1", 0, heading(1, text("Old")), paragraph("one two"));
    const other = group("g2", 1, paragraph("three"));
    expect(countWords([before, other])).toBe(4);
    expect(pageOutline([before, other]).headings.map((h) => h.text)).toEqual(["Old"]);
    // The same group, as a save leaves it: a new content, the other group's content the same.
    const after = { ...before, content: { nodes: [heading(2, text("New")), heading(3)] } };
    expect(countWords([after, other])).toBe(2);
    const outline = pageOutline([after, other]);
    expect(outline.headings.map((h) => [h.key, h.text])).toEqual([["g1:0", "New"]]);
    expect(outline.counts).toEqual({ g1: 2, g2: 0 });
    const twin = { ...after, id: "g3" };
    expect(pageOutline([after, twin]).headings.map((h) => h.key)).toEqual(["g1:0", "g3:0"]);
  });

  it("finds a heading's element only when the editor holds as many headings as the outline", () => {
    const article = document.createElement("article");
    article.innerHTML =
      '<div data-node-id="g1"><div class="ProseMirror"><h1>A</h1><p>x</p><h3>B</h3></div></div>';
    const outline = pageOutline([group("g1", 0, heading(1, text("A")), heading(3, text("B")))]);
    expect(headingElement(article, outline.headings[1], outline.counts)?.textContent).toBe("B");
    const wrongLevel = { ...outline.headings[1], level: 2 as const };
    expect(headingElement(article, wrongLevel, outline.counts)).toBeNull();
    expect(headingElement(article, outline.headings[0], { g1: 3 })).toBeNull();
  });

  it.each([
    ["at the top", 0, [100, 500, 900], 0],
    ["past the first two", 520, [-420, -20, 380], 1],
    ["the second just below the reading line", 99, [-83, 17, 417], 0],
    ["the second exactly on the reading line", 100, [-84, 16, 416], 1],
    ["above every heading", 0, [200, 500, 900], 0],
    ["at the very bottom", 1000, [-900, -500, 300], 2],
    ["a heading without element", 520, [-420, null, 380], 0],
  ] as const)("%s", (_what, scrollTop, tops, current) => {
    const area = { scrollTop, scrollHeight: 1600, clientHeight: 600, top: 0 };
    expect(currentHeadingIndex(tops.length, area, (i) => tops[i])).toBe(current);
  });
});

const page = (id: string, parentPageId: string | null, position = 0): WikiPage => ({
  id,
  projectId: "p",
  parentPageId,
  title: id,
  position,
  createdAt: "",
  updatedAt: "",
});

describe("the page tree", () => {
  it("orders each level by position, equal positions in list order", () => {
    const pages = [page("c", null, 1), page("a", null, 0), page("b", null, 1), page("x", "a", 0)];
    expect(childPages(pages, null).map((p) => p.id)).toEqual(["a", "c", "b"]);
    expect(childPages(pages, "a").map((p) => p.id)).toEqual(["x"]);
  });

  it("takes a page and everything below it, whatever order the list has", () => {
    const pages = [page("gc", "c"), page("c", "root"), page("root", null), page("other", null)];
    expect([...wikiSubtreeIds(pages, "root")].sort()).toEqual(["c", "gc", "root"]);
  });

  it("keeps a stand-up's day only when it is a real day", () => {
    const project = { id: "p", name: "P" };
    expect(toBacklink({ kind: "standup", day: "2025-02-28", project })).toEqual({
      kind: "standup",
      project,
      day: "2025-02-28",
    });
    expect(toBacklink({ kind: "standup", day: "2025-02-30", project })).toEqual({
      kind: "standup",
      project,
      day: null,
      rawDay: "2025-02-30",
    });
  });
});
