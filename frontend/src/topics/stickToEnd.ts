import { useCallback, useEffect, useRef, type RefObject } from "react";

// How close to its end a list still counts as at its end, in pixels: a fraction of a pixel is
// lost to rounding at some zoom levels.
const AT_END = 2;

// A scroll that comes this long after the person's wheel, touch or key is still theirs (a wheel's
// smooth scroll runs on after its last event).
const PERSON_MS = 1000;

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
 * `list` is the scrolling element and `content` what it holds; both must stay the same elements
 * while the hook is mounted.
 */
export function useStickToEnd(
  list: RefObject<HTMLElement | null>,
  content: RefObject<HTMLElement | null>,
): () => void {
  const stuck = useRef(true);

  const pin = useCallback(() => {
    stuck.current = true;
    const element = list.current;
    if (element) toEnd(element);
  }, [list]);

  useEffect(() => {
    const element = list.current;
    if (!element) return;
    let personUntil = 0;
    let pointerDown = false;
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
      const atEnd = element.scrollHeight - element.scrollTop - element.clientHeight <= AT_END;
      if (pointerDown || performance.now() < personUntil) stuck.current = atEnd;
      else if (stuck.current && !atEnd) toEnd(element);
    };
    const follow = () => {
      if (stuck.current) toEnd(element);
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
    };
  }, [list, content]);

  return pin;
}

function toEnd(element: HTMLElement): void {
  element.scrollTop = element.scrollHeight;
}
