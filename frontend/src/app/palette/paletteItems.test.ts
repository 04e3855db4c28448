import { defaultFilter } from "cmdk";
import { describe, expect, it } from "vitest";
import { buildPaletteGroups, filterPaletteGroups } from "./paletteItems";

// Texts where the scorer finds a query's characters in ways the prefilter must allow for:
// letters swapped ("ba" in "ab"), a doubled letter typed once in the text ("ll" in "l"), a hyphen
// for a blank and back, a capital whose lower case is longer ("İ"), letters with and without
// accents, a tab, trailing blanks, and characters outside the basic plane.
const titles = [
  "ab",
  "l",
  "a-b c",
  "a b-c",
  "İstanbul",
  "istanbul",
  "Café",
  "cafe",
  "Tab\there",
  "Plan   ",
  "Smile 🙂",
  "Smile 😀",
  "Notes 2024-05-01",
];

const groups = buildPaletteGroups({
  projects: [{ id: "p", name: "Home" }],
  wikiPages: titles.map((title, i) => ({ id: `w${i}`, projectId: "p", title })),
  meetings: titles.map((title, i) => ({ id: `m${i}`, projectId: "x", title, date: null })),
  deadlines: titles.map((title, i) => ({ id: `d${i}`, projectId: "p", name: title })),
});

const keys = (list: { items: { key: string }[] }[]) =>
  list.flatMap((group) => group.items.map((item) => item.key));

describe("filterPaletteGroups", () => {
  it.each([
    "ba",
    "ll",
    "lll",
    "a b",
    "a-b",
    "b-c",
    "İ",
    "i̇",
    "é",
    "cafe",
    "CAFÉ",
    "b h",
    "b\th",
    "plan ",
    "plan  x",
    "🙂",
    "😀",
    "smile 🙁",
    "05-01",
    "2024 05",
    "wiki ab",
    "meeting",
    "go to",
    "home",
    "eh",
    "zz",
    "q",
  ])("keeps every item the scorer scores above 0 for %j, and no other", (query) => {
    const scoredAll = groups
      .map((group) => ({
        items: group.items.filter((item) => defaultFilter(item.match.trimEnd(), query) > 0),
      }))
      .filter((group) => group.items.length > 0);
    const { matched, shown } = filterPaletteGroups(groups, query, defaultFilter);
    expect(keys(matched)).toEqual(keys(scoredAll));
    expect(keys(shown).sort()).toEqual(keys(scoredAll).sort());
  });
});
