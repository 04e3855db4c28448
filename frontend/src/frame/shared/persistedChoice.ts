import { createJSONStorage, type PersistOptions, type StateStorage } from "zustand/middleware";

// Local storage that never fails: a profile that refuses access, or is full, behaves as if
// nothing were stored and drops writes.
export const safeLocalStorage: StateStorage = {
  getItem(name) {
    try {
      return globalThis.localStorage?.getItem(name) ?? null;
    } catch {
      return null;
    }
  },
  setItem(name, value) {
    try {
      globalThis.localStorage?.setItem(name, value);
    } catch {
      // Losing a remembered layout is not worth an error.
    }
  },
  removeItem(name) {
    try {
      globalThis.localStorage?.removeItem(name);
    } catch {
      // As above.
    }
  },
};

// One remembered choice of the interface: a single field kept under a 'qd-' key as
// {'state': {field: value}, 'version': 1}. Whatever is stored is read through `read`, which
// answers the default for anything it does not accept, so a stale or hand-edited value can
// never break a start.
export interface StoredChoice<V> {
  key: string;
  field: string;
  read: (stored: unknown) => V;
}

export const STORED_CHOICE_VERSION = 1;

const booleanOr = (fallback: boolean) => (stored: unknown) =>
  typeof stored === "boolean" ? stored : fallback;

export const RAIL_CHOICE: StoredChoice<boolean> = {
  key: "qd-rail",
  field: "expanded",
  read: booleanOr(true),
};

export const WIKI_COLUMN_CHOICE: StoredChoice<boolean> = {
  key: "qd-wiki-column",
  field: "open",
  read: booleanOr(true),
};

export type TasksLayout = "list" | "board";

export const TASKS_LAYOUT_CHOICE: StoredChoice<TasksLayout> = {
  key: "qd-tasks-layout",
  field: "layout",
  read: (stored) => (stored === "board" ? "board" : "list"),
};

function memberOf(value: unknown, field: string): unknown {
  return value !== null && typeof value === "object"
    ? (value as Record<string, unknown>)[field]
    : undefined;
}

// Options for zustand's persist middleware that keep only `choice.field`. A value stored under
// another version is replaced by the default (and written back as the current version).
export function persistChoice<S extends object>(
  choice: StoredChoice<unknown>,
): PersistOptions<S, Partial<S>> {
  return {
    name: choice.key,
    version: STORED_CHOICE_VERSION,
    storage: createJSONStorage<Partial<S>>(() => safeLocalStorage),
    partialize: (state) => ({ [choice.field]: memberOf(state, choice.field) }) as Partial<S>,
    migrate: () => ({ [choice.field]: choice.read(undefined) }) as Partial<S>,
    merge: (persisted, current) => ({
      ...current,
      [choice.field]: choice.read(memberOf(persisted, choice.field)),
    }),
  };
}
