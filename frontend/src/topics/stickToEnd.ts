import { useCallback, useEffect, useRef, type RefObject } from "react";

// How close to its end a list still counts as at its end, in pixels: a fraction of a pixel is
// lost to rounding at some zoom levels.
const AT_END = 2;

/**
 * Keeps a scrolled list at its end while what it holds changes height (messages drawn in full as
 * they come near, the list growing or the panel resized), for as long as the person has not
 * scrolled away from the end. `pin` puts the list at its end and keeps it there again.
 *
 * `list` is the scrolling element and `content` what it holds; both must stay the same elements
 * while the hook is mounted.
 */
export function useStickToEnd(
  list: RefObject<HTMLElement | null>,
  content: RefObject<HTMLElement | null>,
): () => void {
  const stuck = useRef(true);
  // Where the list was last put at its end. Its scroll event comes a frame later, when more may
  // have been drawn, so an offset still here is no scroll by the person.
  const pinnedAt = useRef<number | null>(null);

  const pin = useCallback(() => {
    stuck.current = true;
    const element = list.current;
    if (element) pinnedAt.current = toEnd(element);
  }, [list]);

  useEffect(() => {
    const element = list.current;
    if (!element) return;
    // A list that grows or shrinks keeps its scroll offset (or has it clamped at the end), so only
    // a scroll by the person moves it away from the end.
    const onScroll = () => {
      if (element.scrollTop === pinnedAt.current) return;
      pinnedAt.current = null;
      stuck.current = element.scrollHeight - element.scrollTop - element.clientHeight <= AT_END;
    };
    element.addEventListener("scroll", onScroll, { passive: true });
    let observer: ResizeObserver | null = null;
    if (typeof ResizeObserver !== "undefined") {
      observer = new ResizeObserver(() => {
        if (stuck.current) pinnedAt.current = toEnd(element);
      });
      observer.observe(element);
      if (content.current) observer.observe(content.current);
    }
    return () => {
      element.removeEventListener("scroll", onScroll);
      observer?.disconnect();
    };
  }, [list, content]);

  return pin;
}

/** Scrolls the element to its end and answers the offset it came to. */
function toEnd(element: HTMLElement): number {
  element.scrollTop = element.scrollHeight;
  return element.scrollTop;
}
