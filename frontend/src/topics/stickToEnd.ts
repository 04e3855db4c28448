import { useCallback, useEffect, useRef, type RefObject } from "react";

// How close to its end a list still counts as at its end, in pixels: a fraction of a pixel is
// lost to rounding at some zoom levels.
const AT_END = 2;

// A scroll that comes this long after the person's wheel, touch or key is still theirs (a wheel's
// smooth scroll runs on after its last event).
const PERSON_MS = 1000;

// A smooth scroll to the end that has not arrived by then is finished at once.
const GLIDE_MS = 1500;

/**
 * Keeps a scrolled list at its end while what it holds changes height (messages drawn in full as
 * they come near, the list growing or the panel resized), for as long as the person has not
 * scrolled away from the end. `pin` puts the list at its end and keeps it there again.
 *
 * Only a scroll by the person (after a wheel, touch or key in the list, or while a pointer is
 * down in it, as on its scroll bar) decides whether the list is at its end: any other scroll (the
 * list's own, or its offset cut while what it holds was briefly shorter) puts a list that is kept
 * at its end back there.
 *
 * Whenever `count` (the number of messages, undefined while they load) changes once known, the
 * list scrolls smoothly to its end from wherever it is, and is kept there again.
 *
 * `list` is the scrolling element and `content` what it holds; both must stay the same elements
 * while the hook is mounted.
 */
export function useStickToEnd(
  list: RefObject<HTMLElement | null>,
  content: RefObject<HTMLElement | null>,
  count?: number,
): () => void {
  const stuck = useRef(true);
  // Set by the listening effect below, which holds what a glide needs to know.
  const glide = useRef<() => void>(() => {});
  const counted = useRef(count);

  const pin = useCallback(() => {
    stuck.current = true;
    const element = list.current;
    if (element) toEnd(element);
  }, [list]);

  useEffect(() => {
    const before = counted.current;
    counted.current = count;
    // The first count of a thread just opened is no change: the list is at its end at once.
    if (before !== undefined && count !== undefined && before !== count) glide.current();
  }, [count]);

  useEffect(() => {
    const element = list.current;
    if (!element) return;
    let personUntil = 0;
    let pointerDown = false;
    let gliding: ReturnType<typeof setTimeout> | null = null;
    const endGlide = () => {
      if (gliding !== null) clearTimeout(gliding);
      gliding = null;
    };
    const glideOn = () => element.scrollTo({ top: element.scrollHeight, behavior: "smooth" });
    glide.current = () => {
      stuck.current = true;
      // The scrolls of the glide are the list's own, even right after the person's wheel.
      personUntil = 0;
      endGlide();
      if (atEnd(element)) return;
      gliding = setTimeout(() => {
        gliding = null;
        if (stuck.current) toEnd(element);
      }, GLIDE_MS);
      glideOn();
    };
    const byPerson = () => {
      personUntil = performance.now() + PERSON_MS;
    };
    const onPointerDown = () => {
      pointerDown = true;
      byPerson();
    };
    const onPointerUp = () => {
      if (!pointerDown) return;
      pointerDown = false;
      byPerson();
    };
    const onScroll = () => {
      const end = atEnd(element);
      if (pointerDown || performance.now() < personUntil) {
        endGlide();
        stuck.current = end;
      } else if (gliding !== null) {
        if (end) endGlide();
      } else if (stuck.current && !end) toEnd(element);
    };
    const follow = () => {
      if (!stuck.current) return;
      if (gliding !== null) glideOn();
      else toEnd(element);
    };
    const listening: [EventTarget, string, EventListener][] = [
      [element, "scroll", onScroll],
      [element, "wheel", byPerson],
      [element, "touchmove", byPerson],
      [element, "keydown", byPerson],
      [element, "pointerdown", onPointerDown],
      [window, "pointerup", onPointerUp],
      [window, "pointercancel", onPointerUp],
    ];
    for (const [target, type, listener] of listening)
      target.addEventListener(type, listener, { passive: true });
    let observer: ResizeObserver | null = null;
    if (typeof ResizeObserver !== "undefined") {
      observer = new ResizeObserver(follow);
      observer.observe(element);
      if (content.current) observer.observe(content.current);
    }
    return () => {
      for (const [target, type, listener] of listening) target.removeEventListener(type, listener);
      observer?.disconnect();
      endGlide();
      glide.current = () => {};
    };
  }, [list, content]);

  return pin;
}

function atEnd(element: HTMLElement): boolean {
  return element.scrollHeight - element.scrollTop - element.clientHeight <= AT_END;
}

function toEnd(element: HTMLElement): void {
  element.scrollTop = element.scrollHeight;
}
