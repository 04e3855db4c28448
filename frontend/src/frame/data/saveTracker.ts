import { create } from "zustand";
import { useNavigation } from "../navigation";
import { errorText } from "./errorText";

/** Marks a mutation as a save of one thing: `saves` names the kind, `target` the thing. */
export interface SaveMeta {
  saves: string;
  target: (variables: never) => string;
  [key: string]: unknown;
}

export function saveMeta<V>(saves: string, targetOf: (variables: V) => string): SaveMeta {
  return { saves, target: targetOf as (variables: never) => string };
}

export function isSaveMeta(meta: unknown): meta is SaveMeta {
  return (
    typeof meta === "object" &&
    meta !== null &&
    typeof (meta as { saves?: unknown }).saves === "string" &&
    typeof (meta as { target?: unknown }).target === "function"
  );
}

/** The key under which a run of a save mutation reports its failure, e.g. "task-title:a". */
export function saveTargetKey(meta: SaveMeta, variables: unknown): string {
  return `${meta.saves}:${(meta.target as (variables: unknown) => string)(variables)}`;
}

export interface SaveTrackerState {
  unsaved: Readonly<Record<string, true>>;
  touched: boolean;
  /** Failure text by save-target key, in the order the keys were first added. */
  failures: ReadonlyMap<string, string>;
  changed(editorKey: string): void;
  saved(editorKey: string): void;
  saveFailed(targetKey: string, reason: unknown): void;
  saveSucceeded(targetKey: string): void;
  clearFailures(): void;
  selectionChanged(): void;
}

export function createSaveTracker() {
  return create<SaveTrackerState>()((set, get) => ({
    unsaved: {},
    touched: false,
    failures: new Map(),
    changed: (key) => {
      const s = get();
      if (s.unsaved[key] === true && s.touched) return;
      set({ unsaved: { ...s.unsaved, [key]: true }, touched: true });
    },
    saved: (key) => {
      const s = get();
      if (s.unsaved[key] !== true) return;
      const { [key]: _, ...rest } = s.unsaved;
      set({ unsaved: rest });
    },
    saveFailed: (key, reason) => {
      // A key already present keeps its place in the order.
      const failures = new Map(get().failures);
      failures.set(key, errorText(reason));
      set({ failures });
    },
    saveSucceeded: (key) => {
      if (!get().failures.has(key)) return;
      const failures = new Map(get().failures);
      failures.delete(key);
      set({ failures });
    },
    clearFailures: () => {
      if (get().failures.size > 0) set({ failures: new Map() });
    },
    selectionChanged: () => {
      if (get().touched) set({ touched: false });
    },
  }));
}

export type SaveTracker = ReturnType<typeof createSaveTracker>;

/** The one tracker of the page. */
export const saveTracker = createSaveTracker();

type Selection = {
  selectedProjectId: unknown;
  selectedSection: unknown;
  selectedPageId: unknown;
  selectedTaskId: unknown;
};

/** Clears `touched` whenever the selection moves, so the indicator stays quiet until the next edit. */
export function followSelection(
  tracker: SaveTracker,
  navigation: { subscribe(listener: (state: Selection, previous: Selection) => void): () => void },
): () => void {
  return navigation.subscribe((state, previous) => {
    if (
      state.selectedProjectId !== previous.selectedProjectId ||
      state.selectedSection !== previous.selectedSection ||
      state.selectedPageId !== previous.selectedPageId ||
      state.selectedTaskId !== previous.selectedTaskId
    ) {
      tracker.getState().selectionChanged();
    }
  });
}

followSelection(saveTracker, useNavigation);

export type SaveStatus =
  | { state: "none" }
  | { state: "unsaved" }
  | { state: "saving" }
  | { state: "saved" }
  | { state: "failed"; failure: string };

/** The one save state the header shows; a failure outranks everything. */
export function saveStatusOf(
  tracker: Pick<SaveTrackerState, "unsaved" | "touched" | "failures">,
  runningSaves: number,
): SaveStatus {
  if (tracker.failures.size > 0)
    return { state: "failed", failure: [...tracker.failures.values()].join("\n") };
  if (!tracker.touched) return { state: "none" };
  if (runningSaves > 0) return { state: "saving" };
  if (Object.keys(tracker.unsaved).length > 0) return { state: "unsaved" };
  return { state: "saved" };
}

export function clearSaveFailures(): void {
  saveTracker.getState().clearFailures();
}

/** Makes the navigation forget an item that a screen has just deleted. */
export function forgetDeletedItem(id: string): void {
  useNavigation.getState().forgetItem(id);
}
