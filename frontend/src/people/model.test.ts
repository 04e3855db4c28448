import { describe, expect, it } from "vitest";
import {
  ACTOR_COLORS,
  actorColor,
  actorDisplayName,
  actorInitials,
  attributeRows,
  attributesFromRows,
  toActor,
  type AttributeRow,
} from "./model";

describe("names", () => {
  it.each([
    ["Ann", "", "Ann", "A"],
    ["", "", "Untitled", "U"],
    ["Ann", "Lee", "Ann Lee", "AL"],
    // Split at single blanks: the empty piece between two blanks counts as the second.
    ["  Ann ", " Lee  ", "Ann   Lee", "A"],
    ["mary jane", "watson", "mary jane watson", "MJ"],
    ["", "Lee", "Lee", "L"],
  ])("%j %j shows as %j with initials %j", (name, lastName, display, initials) => {
    expect(actorDisplayName({ name, lastName })).toBe(display);
    expect(actorInitials({ name, lastName })).toBe(initials);
  });
});

describe("actorColor", () => {
  // The same hash in exact integer arithmetic, so the 32-bit wrap of long ids is checked too.
  const reference = (id: string) => {
    let h = 0n;
    for (let i = 0; i < id.length; i += 1) h = (h * 31n + BigInt(id.charCodeAt(i))) % 2n ** 32n;
    return ACTOR_COLORS[Number(h % 6n)];
  };

  it.each(["", "a", "ab", "0f3c9a2e-7d41-4b1c-9a55-123456789abc", "é€😀".repeat(20)])(
    "%j takes the palette colour of its hash",
    (id) => expect(actorColor(id)).toBe(reference(id)),
  );

  it("gives a short id its colour by hand", () => {
    expect(actorColor("a")).toBe("bg-sky-700"); // 97 mod 6 = 1
    expect(actorColor("ab")).toBe("bg-amber-700"); // 97 * 31 + 98 = 3105, mod 6 = 3
  });
});

describe("toActor", () => {
  it("fills what the record lacks and keeps an attribute object as it is", () => {
    const attributes = { n: 1, o: { x: 1 } };
    expect(toActor({ id: "a", attributes: null })).toEqual({
      id: "a",
      projectId: "",
      name: "",
      lastName: "",
      attributes: {},
      createdAt: "",
      updatedAt: "",
    });
    expect(toActor({ id: "a", name: "Ann", attributes }).attributes).toBe(attributes);
  });
});

describe("attribute rows", () => {
  const stored = { n: 1, f: false, z: null, o: { x: 1 }, list: [1, "a"], role: "lead", e: "" };

  it("show each stored value as text, non-texts as JSON", () => {
    expect(attributeRows(stored).map((row) => [row.key, row.text])).toEqual([
      ["n", "1"],
      ["f", "false"],
      ["z", "null"],
      ["o", '{"x":1}'],
      ["list", '[1,"a"]'],
      ["role", "lead"],
      ["e", ""],
    ]);
  });

  it("send untouched rows back exactly as stored", () => {
    const sent = attributesFromRows(attributeRows(stored));
    expect(JSON.stringify(sent)).toBe(JSON.stringify(stored));
    expect(sent.o).toBe(stored.o);
  });

  const row = (key: string, text: string, value?: unknown): AttributeRow =>
    value === undefined ? { key, text } : { key, text, stored: { value } };

  it.each<[string, AttributeRow[], Record<string, unknown>]>([
    ["an edited number becomes the typed text", [row("n", "2", 1)], { n: "2" }],
    ["a value typed back to its stored text keeps the value", [row("n", "1", 1)], { n: 1 }],
    ["an edited object becomes text", [row("o", '{"x":2}', { x: 1 })], { o: '{"x":2}' }],
    ["a renamed key keeps its value", [row("size", "1", 1)], { size: 1 }],
    ["a new row is text", [row("age", "41")], { age: "41" }],
    ["a blank key is left out", [row("  ", "x"), row("", "y")], {}],
    ["the key is not trimmed", [row(" role ", "x")], { " role ": "x" }],
    ["of one key the later row wins", [row("role", "a"), row("role", "b")], { role: "b" }],
    ["a stored null stays null", [row("z", "null", null)], { z: null }],
    ["a text that reads as null stays that text", [row("z", "null", "null")], { z: "null" }],
  ])("%s", (_name, rows, expected) => {
    expect(JSON.stringify(attributesFromRows(rows))).toBe(JSON.stringify(expected));
  });

  it("keeps a key named __proto__ an ordinary key", () => {
    const sent = attributesFromRows([row("__proto__", "x")]);
    expect(Object.keys(sent)).toEqual(["__proto__"]);
    expect(Object.getPrototypeOf(sent)).toBe(Object.prototype);
  });
});
