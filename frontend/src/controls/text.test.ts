import { describe, expect, it } from "vitest";
import { monthYear } from "../frame/dates";
import { dayOrRaw, firstTextLine, groupByMonth, inlineText } from "./text";

const t = (text: string) => ({ type: "urn:qd:node:rtt:text", text });
const br = { type: "urn:qd:node:rtt:hard-break" };
const para = (...children: unknown[]) => ({ type: "urn:qd:node:rtt:paragraph", children });

describe("inlineText", () => {
  it("joins texts, a hard break as a space and mentions by their names", () => {
    const actor = { type: "urn:qd:node:rtt:actor-mention", attrs: { name: "Ann", lastName: "" } };
    expect(inlineText([t("a"), br, actor])).toBe("a Ann");
  });

  it.each([
    [{ type: "urn:qd:node:rtt:link-preview", attrs: { title: "", url: "https://x" } }, "https://x"],
    [
      { type: "urn:qd:node:rtt:link-preview", attrs: { title: "Issue", url: "https://x" } },
      "Issue",
    ],
    [{ type: "urn:qd:node:rtt:task-mention", attrs: { title: 5 } }, ""],
    [{ type: "urn:qd:node:rtt:reminder-mention", attrs: { message: "Call" } }, "Call"],
    [para(t("nested")), ""],
  ])("%j gives %j", (node, text) => {
    expect(inlineText([node])).toBe(text);
  });
});

describe("firstTextLine", () => {
  it("collapses white space in the first paragraph", () => {
    const heading = { type: "urn:qd:node:rtt:heading", children: [t("Later")] };
    expect(firstTextLine([para(t("  Hello   world  ")), heading])).toBe("Hello world");
  });

  it("passes over a rule and an empty paragraph", () => {
    expect(firstTextLine([{ type: "urn:qd:node:rtt:horizontal-rule" }, para(), para(t("x"))])).toBe(
      "x",
    );
  });

  it("splits at hard breaks and line feeds", () => {
    expect(firstTextLine([para(t("  "), br, t("\nsecond\nthird"))])).toBe("second");
  });

  it("looks into blocks without inline children", () => {
    const list = {
      type: "urn:qd:node:rtt:bullet-list",
      children: [{ type: "li", children: [para(t("item"))] }],
    };
    expect(firstTextLine([list])).toBe("item");
  });

  it.each([[[]], [null], ["text"], [{}]])("of %j is empty", (nodes) => {
    expect(firstTextLine(nodes)).toBe("");
  });
});

describe("standup days", () => {
  it("groups days by month, latest first, unreadable last", () => {
    const groups = groupByMonth([
      { day: "2025-03-02" },
      { day: "2025-01-15" },
      { day: "2025-03-20" },
      { day: null, rawDay: "someday" },
    ]);
    expect(groups.map((g) => [g.key, g.label, g.entries.map((e) => e.day ?? e.rawDay)])).toEqual([
      ["2025-03", monthYear("2025-03-01"), ["2025-03-20", "2025-03-02"]],
      ["2025-01", monthYear("2025-01-01"), ["2025-01-15"]],
      ["unreadable", "Date unreadable", ["someday"]],
    ]);
  });

  it.each([
    [{ day: "2025-03-02" }, "F2025-03-02"],
    [{ day: null, rawDay: "junk" }, "junk"],
    [{ day: null, rawDay: "" }, "Date unreadable"],
  ])("dayOrRaw %j", (entry, text) => {
    expect(dayOrRaw(entry, (d) => `F${d}`)).toBe(text);
  });
});
