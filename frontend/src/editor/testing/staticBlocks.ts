import { act } from "@testing-library/react";
import { vi } from "vitest";
import { AWAY_MARGIN } from "../richtext/nearViewport";

// jsdom has no IntersectionObserver, so there every block counts as near and takes its editor at
// once. This stand-in reports nothing as near until a test says it has scrolled near, so the
// blocks are drawn as a long page draws those far from view: statically, without an editor. What
// has come near stays within the wider margin of being away until a test says it has gone.
class NearObserver {
  // Every observer made: the page's own observer is made once and kept across tests.
  static all: NearObserver[] = [];
  targets = new Set<Element>();
  private readonly away: boolean;
  constructor(
    private readonly report: IntersectionObserverCallback,
    options?: IntersectionObserverInit,
  ) {
    this.away = options?.rootMargin === AWAY_MARGIN;
    NearObserver.all.push(this);
  }
  observe(target: Element) {
    this.targets.add(target);
    if (!this.away) this.tell(target, false);
  }
  unobserve(target: Element) {
    this.targets.delete(target);
  }
  disconnect() {
    this.targets.clear();
  }
  tell(target: Element, near: boolean) {
    const entry = { target, isIntersecting: near } as IntersectionObserverEntry;
    this.report([entry], this as unknown as IntersectionObserver);
  }
}

/** Blocks drawn from now on are far from view until `scrollNear`; returns the undoing. */
export function drawBlocksStatically(): () => void {
  vi.stubGlobal("IntersectionObserver", NearObserver);
  return () => vi.unstubAllGlobals();
}

/** The content group's block scrolls near, as a person scrolling to it brings it. */
export function scrollNear(groupId: string) {
  const holder = document.querySelector(`[data-node-id="${groupId}"] .group\\/rich`)!;
  act(() => NearObserver.all.forEach((o) => o.targets.has(holder) && o.tell(holder, true)));
}

/** The content group's block scrolls far out of view, beyond the margin of being away. */
export function scrollAway(groupId: string) {
  const holder = document.querySelector(`[data-node-id="${groupId}"] .group\\/rich`)!;
  act(() => NearObserver.all.forEach((o) => o.targets.has(holder) && o.tell(holder, false)));
}
