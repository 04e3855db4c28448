import { MutationObserver, QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { useNavigation } from "../navigation";
import {
  clearSaveFailures,
  createQueryClient,
  createSaveTracker,
  errorText,
  followSelection,
  forgetDeletedItem,
  queryClient,
  saveMeta,
  saveStatusOf,
  saveTracker,
  useSaveStatus,
  useSaveTracker,
} from "./index";

describe("errorText", () => {
  it.each([
    [new Error("boom"), "boom"],
    [new TypeError("bad"), "bad"],
    ["task not found", "task not found"],
    [42, "42"],
    [null, "null"],
    [undefined, "undefined"],
  ])("%j", (reason, text) => {
    expect(errorText(reason)).toBe(text);
  });
});

describe("query client", () => {
  it("uses the fixed cache defaults", () => {
    const defaults = queryClient.getDefaultOptions();
    expect(defaults.queries).toMatchObject({
      retry: 1,
      staleTime: 30_000,
      refetchOnWindowFocus: false,
    });
    expect(defaults.mutations).toMatchObject({ retry: 0 });
  });
});

describe("save status", () => {
  const failures = (...texts: [string, string][]) => new Map(texts);
  it.each([
    [
      "a failure outranks everything",
      { unsaved: { e: true }, touched: true, failures: failures(["a", "x"], ["b", "y"]) },
      1,
      { state: "failed", failure: "x\ny" },
    ],
    [
      "failed even when untouched",
      { unsaved: {}, touched: false, failures: failures(["a", "x"]) },
      0,
      { state: "failed", failure: "x" },
    ],
    [
      "untouched is silent",
      { unsaved: { e: true }, touched: false, failures: failures() },
      1,
      { state: "none" },
    ],
    [
      "a running save",
      { unsaved: { e: true }, touched: true, failures: failures() },
      1,
      { state: "saving" },
    ],
    [
      "an open edit",
      { unsaved: { e: true }, touched: true, failures: failures() },
      0,
      { state: "unsaved" },
    ],
    ["all saved", { unsaved: {}, touched: true, failures: failures() }, 0, { state: "saved" }],
  ] as const)("%s", (_, tracker, running, expected) => {
    expect(saveStatusOf(tracker as never, running)).toEqual(expected);
  });
});

describe("save tracker", () => {
  it("changes nothing for a repeated change or a save of an unknown editor", () => {
    const tracker = createSaveTracker();
    tracker.getState().changed("e1");
    const after = tracker.getState();
    tracker.getState().changed("e1");
    tracker.getState().saved("other");
    expect(tracker.getState()).toBe(after);
    tracker.getState().saved("e1");
    expect(tracker.getState().unsaved).toEqual({});
    expect(tracker.getState().touched).toBe(true);
  });

  it("keeps a failing key in its first place with the newest text", () => {
    const tracker = createSaveTracker();
    tracker.getState().saveFailed("a", "one");
    tracker.getState().saveFailed("b", new Error("two"));
    tracker.getState().saveFailed("a", "three");
    expect([...tracker.getState().failures]).toEqual([
      ["a", "three"],
      ["b", "two"],
    ]);
  });

  it("is untouched again when the selection moves, but not when only a visit ends", () => {
    const tracker = createSaveTracker();
    const navigation = useNavigation;
    const stop = followSelection(tracker, navigation);
    tracker.getState().changed("e");
    navigation.setState({ visitingSection: "wiki" });
    expect(tracker.getState().touched).toBe(true);
    navigation.getState().selectSection("tasks");
    expect(tracker.getState().touched).toBe(false);
    expect(tracker.getState().unsaved).toEqual({ e: true });
    stop();
  });
});

describe("save status through the query client", () => {
  beforeEach(() => {
    saveTracker.setState({ unsaved: {}, touched: false, failures: new Map() });
    useNavigation.setState({
      selectedProjectId: null,
      selectedSection: "overview",
      selectedPageId: null,
      selectedTaskId: null,
    });
  });

  function setup() {
    const client = createQueryClient();
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    const hook = renderHook(() => ({ edit: useSaveTracker(), status: useSaveStatus() }), {
      wrapper,
    });
    let settle: { resolve(): void; reject(reason: unknown): void } = { resolve() {}, reject() {} };
    const save = (meta: ReturnType<typeof saveMeta> | undefined, id: string) => {
      const outcome = new Promise<void>((resolve, reject) => {
        settle = { resolve, reject };
      });
      return new MutationObserver<void, unknown, { id: string }>(client, {
        mutationFn: () => outcome,
        meta,
      })
        .mutate({ id })
        .catch(() => undefined);
    };
    return { hook, save, settle: () => settle };
  }

  it("walks from unsaved through saving to saved, and goes quiet on navigation", async () => {
    const { hook, save, settle } = setup();
    const titleSave = saveMeta<{ id: string }>("task-title", (v) => v.id);
    expect(hook.result.current.status).toEqual({ state: "none" });
    const first = hook.result.current.edit;
    act(() => hook.result.current.edit.changed());
    expect(hook.result.current.status).toEqual({ state: "unsaved" });
    expect(hook.result.current.edit).toBe(first);
    let done!: Promise<unknown>;
    act(() => {
      hook.result.current.edit.saved();
      done = save(titleSave, "a");
    });
    await act(async () => {});
    expect(hook.result.current.status).toEqual({ state: "saving" });
    await act(async () => {
      settle().resolve();
      await done;
    });
    expect(hook.result.current.status).toEqual({ state: "saved" });
    act(() => useNavigation.getState().selectSection("tasks"));
    expect(hook.result.current.status).toEqual({ state: "none" });
  });

  it("shows a failed save until it succeeds or is dismissed; other mutations are not tracked", async () => {
    const { hook, save, settle } = setup();
    const titleSave = saveMeta<{ id: string }>("task-title", (v) => v.id);
    let run = save(titleSave, "a");
    await act(async () => {
      settle().reject("title cannot be empty");
      await run;
    });
    expect(saveTracker.getState().failures.get("task-title:a")).toBe("title cannot be empty");
    expect(hook.result.current.status).toEqual({
      state: "failed",
      failure: "title cannot be empty",
    });

    run = save(undefined, "a");
    await act(async () => {
      settle().reject("not a save");
      await run;
    });
    expect([...saveTracker.getState().failures.keys()]).toEqual(["task-title:a"]);

    run = save(titleSave, "a");
    await act(async () => {
      settle().resolve();
      await run;
    });
    expect(hook.result.current.status).toEqual({ state: "none" });

    run = save(titleSave, "b");
    await act(async () => {
      settle().reject(new Error("disk full"));
      await run;
    });
    act(() => clearSaveFailures());
    expect(hook.result.current.status).toEqual({ state: "none" });
  });

  it("leaves nothing unsaved behind when an editor unmounts", () => {
    const { hook } = setup();
    act(() => hook.result.current.edit.changed());
    hook.unmount();
    expect(saveTracker.getState().unsaved).toEqual({});
  });
});

describe("forgetDeletedItem", () => {
  it("makes the navigation forget the item", () => {
    useNavigation.setState({
      selectedProjectId: "p",
      selectedSection: "wiki",
      selectedPageId: "w",
      sectionPages: { wiki: "w" },
    });
    forgetDeletedItem("w");
    expect(useNavigation.getState().selectedPageId).toBeNull();
    expect(useNavigation.getState().sectionPages).toEqual({ wiki: null });
  });
});
