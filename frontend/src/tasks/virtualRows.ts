import { useLayoutEffect, useRef, useState } from "react";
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
  keyAt: (index: number) => string;
  /** The index that must stay mounted (the dragged row), or -1. */
  keepIndex: number;
  estimate: number;
  gap: number;
}

export function useVirtualRows({ count, keyAt, keepIndex, estimate, gap }: VirtualRowsOptions): {
  listRef: (el: HTMLElement | null) => void;
  virtualizer: Virtualizer<HTMLElement, Element>;
} {
  const [list, setList] = useState<HTMLElement | null>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [margin, setMargin] = useState(0);
  const keep = useRef(keepIndex);
  keep.current = keepIndex;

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

  const virtualizer = useVirtualizer<HTMLElement, Element>({
    count,
    getScrollElement: () => scroller,
    estimateSize: () => estimate,
    getItemKey: keyAt,
    gap,
    overscan: 8,
    scrollMargin: margin,
    // Where the pane has no layout of its own (no style sheet), the window's height stands in.
    observeElementRect: (instance, cb) =>
      observeElementRect(instance, (rect) =>
        cb(rect.height > 0 ? rect : { width: rect.width, height: window.innerHeight }),
      ),
    rangeExtractor: (range: Range) => {
      const indexes = defaultRangeExtractor(range);
      const at = keep.current;
      if (at >= 0 && at < range.count && !indexes.includes(at)) {
        indexes.push(at);
        indexes.sort((a, b) => a - b);
      }
      return indexes;
    },
  });
  return { listRef: setList, virtualizer };
}
