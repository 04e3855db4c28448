import { useEffect, useRef, useState, type RefObject } from "react";

// How far outside its scrolled area an element counts as near: a screen or so, so that what a
// person scrolls to is drawn in full before it comes into view.
const MARGIN = "1200px 0px";

// An element that comes near while the area scrolls counts once it has stayed near this long, so
// that a long scroll past it (to the end of a thread, say) draws only where it stops.
const SETTLE_MS = 120;

interface Waiting {
  near(): void;
  reported: boolean;
  timer: ReturnType<typeof setTimeout> | null;
}

/**
 * How far outside its scrolled area an element counts as away: wider than the near margin, so an
 * element at its edge does not come and go as the area scrolls a little.
 */
export const AWAY_MARGIN = "2400px 0px";

const awayCalls = new WeakMap<Element, (away: boolean) => void>();
const waiting = new WeakMap<Element, Waiting>();

// Elements already asked about, with their scrolled area: the many blocks of one page share
// their ancestors, so each is looked at once.
const roots = new WeakMap<Element, Element | null>();

/** The nearest ancestor that scrolls vertically, or null for the page itself. */
export function scrollRoot(element: Element): Element | null {
  const passed: Element[] = [];
  let found: Element | null = null;
  for (let at = element.parentElement; at; at = at.parentElement) {
    const known = roots.get(at);
    if (known !== undefined) {
      found = known;
      break;
    }
    const { overflowY } = getComputedStyle(at);
    if (overflowY === "auto" || overflowY === "scroll") {
      found = at;
      break;
    }
    passed.push(at);
  }
  for (const at of passed) roots.set(at, found);
  return found;
}

/** One observer for each scrolled area (null: the page itself), made by `make` on first use. */
export function observerPerArea(
  make: (root: Element | null) => IntersectionObserver,
): (root: Element | null) => IntersectionObserver {
  const made = new WeakMap<Element, IntersectionObserver>();
  let page: IntersectionObserver | null = null;
  return (root) => {
    const known = root ? made.get(root) : page;
    if (known) return known;
    const observer = make(root);
    if (root) made.set(root, observer);
    else page = observer;
    return observer;
  };
}

const observerFor = observerPerArea((root) => {
  const observer = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        const target = entry.target;
        const wait = waiting.get(target);
        if (!wait) continue;
        const first = !wait.reported;
        wait.reported = true;
        if (wait.timer !== null) clearTimeout(wait.timer);
        wait.timer = null;
        if (!entry.isIntersecting) continue;
        const done = () => {
          observer.unobserve(target);
          waiting.delete(target);
          wait.near();
        };
        if (first) done();
        else wait.timer = setTimeout(done, SETTLE_MS);
      }
    },
    { root, rootMargin: MARGIN },
  );
  return observer;
});

/**
 * Whether the element has come near the visible part of its scrolled area; once true it stays
 * true. One observer serves every element of a scrolled area. Where the page cannot tell (no
 * IntersectionObserver), everything counts as near. `onNear`, when given, is called with the
 * element just before it counts as near (in the same task, so its state changes render with it).
 */
export function useNearViewport(
  ref: RefObject<Element | null>,
  initially = false,
  onNear?: (element: Element) => void,
): boolean {
  const [near, setNear] = useState(() => initially || typeof IntersectionObserver === "undefined");
  const latest = useRef(onNear);
  useEffect(() => {
    latest.current = onNear;
  });
  useEffect(() => {
    const element = ref.current;
    if (near || !element) return;
    const observer = observerFor(scrollRoot(element));
    const wait: Waiting = {
      near: () => {
        latest.current?.(element);
        setNear(true);
      },
      reported: false,
      timer: null,
    };
    waiting.set(element, wait);
    observer.observe(element);
    return () => {
      if (wait.timer !== null) clearTimeout(wait.timer);
      observer.unobserve(element);
      waiting.delete(element);
    };
  }, [near, ref]);
  return near || initially;
}

const awayObserverFor = observerPerArea(
  (root) =>
    new IntersectionObserver(
      (entries) => {
        for (const entry of entries) awayCalls.get(entry.target)?.(!entry.isIntersecting);
      },
      { root, rootMargin: AWAY_MARGIN },
    ),
);

/**
 * Calls `onAway(true)` each time the element goes farther from the visible part of its scrolled
 * area than `AWAY_MARGIN` (at once when it is that far as it is put in the page), and
 * `onAway(false)` when it comes back within it. Where the page cannot tell, it is never called.
 */
export function useAwayFromView(
  ref: RefObject<Element | null>,
  onAway: (away: boolean) => void,
): void {
  const latest = useRef(onAway);
  useEffect(() => {
    latest.current = onAway;
  });
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof IntersectionObserver === "undefined") return;
    const observer = awayObserverFor(scrollRoot(element));
    awayCalls.set(element, (away) => latest.current(away));
    observer.observe(element);
    return () => {
      observer.unobserve(element);
      awayCalls.delete(element);
    };
  }, [ref]);
}
