import { describe, expect, it } from "vitest";
import { create } from "zustand";
import { persist } from "zustand/middleware";
import {
  RAIL_CHOICE,
  TASKS_LAYOUT_CHOICE,
  WIKI_COLUMN_CHOICE,
  persistChoice,
  type StoredChoice,
} from "./persistedChoice";

// A store shaped like the screens' own: one remembered field and one that never goes to storage.
function storeFor<V>(choice: StoredChoice<V>, initial: V) {
  return create<Record<string, unknown>>()(
    persist(
      (): Record<string, unknown> => ({ [choice.field]: initial, transient: "kept in memory" }),
      persistChoice<Record<string, unknown>>(choice),
    ),
  );
}

const cases: [string, StoredChoice<unknown>, unknown, string | null, unknown][] = [
  // choice, initial, stored text, value after restore
  ["rail: nothing stored", RAIL_CHOICE, true, null, true],
  ["rail: collapsed", RAIL_CHOICE, true, '{"state":{"expanded":false},"version":1}', false],
  ["rail: a text", RAIL_CHOICE, true, '{"state":{"expanded":"no"},"version":1}', true],
  ["rail: null", RAIL_CHOICE, true, '{"state":{"expanded":null},"version":1}', true],
  ["rail: a number", RAIL_CHOICE, true, '{"state":{"expanded":0},"version":1}', true],
  ["rail: member missing", RAIL_CHOICE, true, '{"state":{},"version":1}', true],
  ["rail: version 0", RAIL_CHOICE, true, '{"state":{"expanded":false},"version":0}', true],
  ["rail: not JSON", RAIL_CHOICE, true, "{expanded", true],
  ["rail: state not an object", RAIL_CHOICE, true, '{"state":"x","version":1}', true],
  ["wiki column: closed", WIKI_COLUMN_CHOICE, true, '{"state":{"open":false},"version":1}', false],
  ["wiki column: a text", WIKI_COLUMN_CHOICE, true, '{"state":{"open":"false"},"version":1}', true],
  [
    "tasks layout: board",
    TASKS_LAYOUT_CHOICE,
    "list",
    '{"state":{"layout":"board"},"version":1}',
    "board",
  ],
  [
    "tasks layout: unknown word",
    TASKS_LAYOUT_CHOICE,
    "list",
    '{"state":{"layout":"grid"},"version":1}',
    "list",
  ],
  [
    "tasks layout: other version",
    TASKS_LAYOUT_CHOICE,
    "list",
    '{"state":{"layout":"board"},"version":3}',
    "list",
  ],
];

describe("remembered choices", () => {
  it.each(cases)("%s", (_name, choice, initial, stored, expected) => {
    if (stored !== null) localStorage.setItem(choice.key, stored);
    const store = storeFor(choice, initial);
    expect(store.getState()[choice.field]).toBe(expected);
    expect(store.getState().transient).toBe("kept in memory");
  });

  it("writes only the one field, as version 1", () => {
    const store = storeFor(RAIL_CHOICE, true);
    store.setState({ expanded: false });
    expect(JSON.parse(localStorage.getItem("qd-rail")!)).toEqual({
      state: { expanded: false },
      version: 1,
    });
  });

  it("writes a value of another version back as version 1", () => {
    localStorage.setItem("qd-rail", '{"state":{"expanded":false},"version":0}');
    storeFor(RAIL_CHOICE, true);
    expect(JSON.parse(localStorage.getItem("qd-rail")!)).toEqual({
      state: { expanded: true },
      version: 1,
    });
  });

  it("keeps the keys of the three choices", () => {
    expect([RAIL_CHOICE.key, WIKI_COLUMN_CHOICE.key, TASKS_LAYOUT_CHOICE.key]).toEqual([
      "qd-rail",
      "qd-wiki-column",
      "qd-tasks-layout",
    ]);
  });
});
