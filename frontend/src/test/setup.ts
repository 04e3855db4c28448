import { cleanup, configure } from "@testing-library/react";
import { afterEach, beforeAll } from "vitest";

// jsdom has neither; the command palette measures and scrolls its list.
class ResizeObserverStub {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
}
if (!("ResizeObserver" in globalThis)) {
  (globalThis as unknown as { ResizeObserver: typeof ResizeObserverStub }).ResizeObserver =
    ResizeObserverStub;
}
if (typeof Element !== "undefined" && !Element.prototype.scrollIntoView) {
  Element.prototype.scrollIntoView = function scrollIntoView(): void {};
}
// Nor an element's own scrollTo, with which a thread's list glides to its end.
if (typeof Element !== "undefined" && !Element.prototype.scrollTo) {
  Element.prototype.scrollTo = function scrollTo(): void {};
}

// Nor CSS.escape, with which the date picker's popover looks up the page's meta elements.
if (typeof CSS === "undefined" || typeof CSS.escape !== "function") {
  (globalThis as unknown as { CSS: Partial<typeof CSS> }).CSS = {
    ...(typeof CSS === "undefined" ? {} : CSS),
    escape: (value: string) => value.replace(/[^a-zA-Z0-9_-]/g, "\\$&"),
  };
}

// Nor does its Range measure itself; the rich-text editor asks where the caret is when it scrolls
// the selection into view, as its delayed focus does a frame after a test may have ended.
if (typeof Range !== "undefined" && !Range.prototype.getClientRects) {
  Range.prototype.getClientRects = function getClientRects(): DOMRectList {
    return Object.assign([], { item: () => null }) as unknown as DOMRectList;
  };
  Range.prototype.getBoundingClientRect = function getBoundingClientRect(): DOMRect {
    return new DOMRect(0, 0, 0, 0);
  };
}

// A loaded two-core machine can take more than the library's one second for a screen's first
// answers to arrive and be drawn; a wait that cannot be met still fails, only later.
configure({ asyncUtilTimeout: 5000 });

afterEach(() => {
  cleanup();
  localStorage.clear();
});

// The features fill the editor's and the frame's registries as the front end does while it starts:
// for a test file that loaded a reader of one, and only after its own module mocks are in place,
// so that a mocked screen is the one registered.
beforeAll(async () => {
  const { anyRegistryMade } = await import("../frame/shared/registry");
  if (!anyRegistryMade()) return;
  const { registerFeatures } = await import("../app/features");
  registerFeatures();
}, 120_000);
