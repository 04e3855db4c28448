import {
  defaultRangeExtractor,
  observeElementRect,
  type Range,
  type Virtualizer,
} from "@tanstack/react-virtual";

/** The nearest ancestor of `element` that scrolls vertically, or null when none does. */
export function scrollParent(element: Element): HTMLElement | null {
  for (let at = element.parentElement; at; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if (overflowY === "auto" || overflowY === "scroll") return at;
  }
  return null;
}

/**
 * The indexes a virtual list draws for `range`, stretched to take in `focused` (the index holding
 * the focus, if any) while it lies within `reach` indexes of them, so that Tab moves on from the
 * focused item to the next as it scrolls into view.
 */
export function rangeReachingFocus(
  range: Range,
  focused: number | undefined,
  reach: number,
): number[] {
  const drawn = defaultRangeExtractor(range);
  let first = drawn[0] ?? 0;
  let last = drawn[drawn.length - 1] ?? -1;
  if (focused !== undefined && focused >= first - reach && focused <= last + reach) {
    first = Math.min(first, focused);
    last = Math.max(last, focused);
  }
  return Array.from({ length: last - first + 1 }, (_, i) => first + i);
}

/**
 * The size of a virtual list's scrolling pane as the virtualiser observes it, except that where the
 * pane has no height of its own (no style sheet) the window's height stands in.
 */
export function observePaneRect<E extends Element>(
  instance: Virtualizer<HTMLElement, E>,
  cb: (rect: { width: number; height: number }) => void,
) {
  return observeElementRect(instance, (rect) =>
    cb(rect.height > 0 ? rect : { width: rect.width, height: window.innerHeight }),
  );
}
