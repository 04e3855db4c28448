import { useCallback, useLayoutEffect, useState } from "react";
import {
  defaultRangeExtractor,
  observeElementRect,
  useVirtualizer,
  type Range,
  type Virtualizer,
} from "@tanstack/react-virtual";

// A long column or bucket lives inside the section's scrolling pane: only the cards near the
// visible part of that pane are mounted, the rest is room of the height they would take. The drag
// library still knows every id of the list; the card being dragged stays mounted wherever it is.

/** The nearest ancestor that scrolls vertically, or the document's scrolling element. */
export function scrollParent(el: HTMLElement | null): HTMLElement | null {
  for (let at = el?.parentElement ?? null; at; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if ((overflowY === "auto" || overflowY === "scroll") && at.scrollHeight > at.clientHeight)
      return at;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

export interface VirtualRowsOptions {
  count: number;
  /** The ids of the list, in its order (at least `count` of them). */
  keys: readonly string[];
  /** The index that must stay mounted (the dragged row), or -1. */
  keepIndex: number;
  /** The height an item not yet measured is taken to have; a function that stays the same. */
  estimate: (index: number) => number;
  gap: number;
}

// Where the pane has no layout of its own (no style sheet), the window's height stands in.
function windowHeightStandsIn(
  instance: Virtualizer<HTMLElement, Element>,
  cb: (rect: { width: number; height: number }) => void,
) {
  return observeElementRect(instance, (rect) =>
    cb(rect.height > 0 ? rect : { width: rect.width, height: window.innerHeight }),
  );
}

export function useVirtualRows({ count, keys, keepIndex, estimate, gap }: VirtualRowsOptions): {
  listRef: (el: HTMLElement | null) => void;
  virtualizer: Virtualizer<HTMLElement, Element>;
} {
  const [list, setList] = useState<HTMLElement | null>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [margin, setMargin] = useState(0);

  // The list's top within the pane's content moves when what is above it grows or shrinks, so it
  // is read after every render; it is set only when it changed.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    if (!list) return;
    const pane = scrollParent(list);
    if (pane !== scroller) setScroller(pane);
    if (!pane) return;
    const top =
      list.getBoundingClientRect().top - pane.getBoundingClientRect().top + pane.scrollTop;
    if (Math.abs(top - margin) > 0.5) setMargin(top);
  });

  // Every item's place is worked out again when one of these changes: they change only with the
  // list, not with each drawing of it.
  const getItemKey = useCallback((index: number) => keys[index], [keys]);
  const keptIndexToo = useCallback(
    (range: Range) => {
      const indexes = defaultRangeExtractor(range);
      if (keepIndex >= 0 && keepIndex < range.count && !indexes.includes(keepIndex)) {
        indexes.push(keepIndex);
        indexes.sort((a, b) => a - b);
      }
      return indexes;
    },
    [keepIndex],
  );
  const virtualizer = useVirtualizer<HTMLElement, Element>({
    count,
    getScrollElement: () => scroller,
    estimateSize: estimate,
    getItemKey,
    gap,
    overscan: 8,
    scrollMargin: margin,
    observeElementRect: windowHeightStandsIn,
    rangeExtractor: keptIndexToo,
  });
  return { listRef: setList, virtualizer };
}
