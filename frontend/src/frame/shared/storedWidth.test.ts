import { afterEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import {
  PANE_WIDTHS,
  readStoredWidth,
  readTaskPanelWidth,
  storeWidth,
  usePersistedWidth,
} from "./storedWidth";

const meeting = PANE_WIDTHS.meetingPanel;
const actor = PANE_WIDTHS.actorPane;

describe("readStoredWidth", () => {
  it.each([
    ["150", meeting, 260],
    ["99999", meeting, 99999],
    ["wide", meeting, 260],
    [null, meeting, 260],
    ["", meeting, 260],
    ["200", meeting, 200],
    ["260.5", meeting, 260.5],
    ["Infinity", meeting, 260],
    ["800", actor, 380],
    ["720", actor, 720],
    ["299", actor, 380],
    ["450", actor, 450],
  ] as const)("stored %j under %j reads %d", (stored, pane, expected) => {
    if (stored !== null) localStorage.setItem(pane.key, stored);
    expect(readStoredWidth(pane.key, pane.bounds)).toBe(expected);
  });

  it("keeps the seven keys and their bounds", () => {
    expect(Object.values(PANE_WIDTHS).map((pane) => [pane.key, pane.bounds])).toEqual([
      ["qd-meeting-panel-width", { min: 200, fallback: 260 }],
      ["qd-topic-panel-width", { min: 200, fallback: 260 }],
      ["qd-actor-pane-width", { min: 300, max: 720, fallback: 380 }],
      ["qd-reminder-pane-width", { min: 300, max: 720, fallback: 380 }],
      ["qd-standup-pane-width", { min: 300, max: 720, fallback: 380 }],
      ["qd-deadline-pane-width", { min: 300, max: 720, fallback: 380 }],
    ]);
  });
});

describe("the task list width", () => {
  it.each([
    ["5000", 5000],
    ["1", 1],
    ["0", 420],
    ["-40", 420],
    ["x", 420],
    [null, 420],
  ] as const)("stored %j reads %d", (stored, expected) => {
    if (stored !== null) localStorage.setItem("qd-task-panel-width", stored);
    expect(readTaskPanelWidth()).toBe(expected);
  });
});

describe("a storage that refuses access", () => {
  afterEach(() => vi.restoreAllMocks());

  it("reads the fallback and drops writes without an error", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(readStoredWidth(actor.key, actor.bounds)).toBe(380);
    expect(readTaskPanelWidth()).toBe(420);
    expect(() => storeWidth(actor.key, 500)).not.toThrow();
  });
});

describe("usePersistedWidth", () => {
  it("shows a new width at once but stores it only through persist", () => {
    localStorage.setItem(actor.key, "400");
    const { result } = renderHook(() => usePersistedWidth(actor.key, actor.bounds));
    expect(result.current.width).toBe(400);
    act(() => result.current.setWidth(500));
    expect(result.current.width).toBe(500);
    expect(localStorage.getItem(actor.key)).toBe("400");
    act(() => result.current.persist(500));
    expect(localStorage.getItem(actor.key)).toBe("500");
  });
});
