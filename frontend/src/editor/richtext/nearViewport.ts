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

const observers = new WeakMap<Element, IntersectionObserver>();
let pageObserver: IntersectionObserver | null = null;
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

function observerFor(root: Element | null): IntersectionObserver {
  const known = root ? observers.get(root) : pageObserver;
  if (known) return known;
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
  if (root) observers.set(root, observer);
  else pageObserver = observer;
  return observer;
}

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
