import { useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  defaultRangeExtractor,
  observeElementRect,
  useVirtualizer,
  type Range,
} from "@tanstack/react-virtual";
import { CardGrid } from "./CardGrid";

// Up to this many cards the grid is drawn whole; a longer one draws only the rows of cards near
// the visible part of the pane that scrolls it, the rest being room of the height they take.
export const VIRTUAL_GRID_FROM = 100;

const MIN_CARD = 220;
const GAP = 12;
const ROW_ESTIMATE = 110;

/** The nearest ancestor that scrolls vertically, or the document's scrolling element. */
function scrollParent(el: HTMLElement): HTMLElement | null {
  for (let at = el.parentElement; at; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if (overflowY === "auto" || overflowY === "scroll") return at;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

/**
 * The cards of `items` as a `CardGrid`, in the same order and columns. A long list keeps mounted,
 * besides the rows in view, the row of the card `keepKey` (the open one, which scrolls itself into
 * view) and the row holding the focus, so that Tab moves on from it to the next card as the
 * focused card scrolls into view and the rows after it are drawn.
 */
export function VirtualCardGrid<T>({
  items,
  keyOf,
  card,
  keepKey,
  stacked = false,
}: {
  items: readonly T[];
  keyOf: (item: T) => string;
  card: (item: T) => ReactNode;
  keepKey?: string;
  stacked?: boolean;
}) {
  if (items.length < VIRTUAL_GRID_FROM)
    return <CardGrid stacked={stacked}>{items.map(card)}</CardGrid>;
  return (
    <LongCardGrid items={items} keyOf={keyOf} card={card} keepKey={keepKey} stacked={stacked} />
  );
}

function LongCardGrid<T>({
  items,
  keyOf,
  card,
  keepKey,
  stacked,
}: {
  items: readonly T[];
  keyOf: (item: T) => string;
  card: (item: T) => ReactNode;
  keepKey?: string;
  stacked: boolean;
}) {
  const grid = useRef<HTMLDivElement>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [margin, setMargin] = useState(0);
  const [width, setWidth] = useState(0);
  const focusedRow = useRef(-1);

  const columns = stacked ? 1 : Math.max(1, Math.floor((width + GAP) / (MIN_CARD + GAP)));
  const rowCount = Math.ceil(items.length / columns);
  const keptRow = useMemo(() => {
    if (keepKey === undefined) return -1;
    const at = items.findIndex((item) => keyOf(item) === keepKey);
    return at < 0 ? -1 : Math.floor(at / columns);
  }, [items, keyOf, keepKey, columns]);

  // The grid's width sets the columns; its top within the pane's content moves when what is above
  // it changes, so both are read after every render and set only when they changed.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const el = grid.current;
    if (!el) return;
    const pane = scrollParent(el);
    if (pane !== scroller) setScroller(pane);
    if (pane) {
      const top =
        el.getBoundingClientRect().top - pane.getBoundingClientRect().top + pane.scrollTop;
      if (Math.abs(top - margin) > 0.5) setMargin(top);
    }
    const now = el.getBoundingClientRect().width;
    if (Math.abs(now - width) > 0.5) setWidth(now);
  });
  useLayoutEffect(() => {
    const el = grid.current;
    if (!el) return;
    const observer = new ResizeObserver(() => setWidth(el.getBoundingClientRect().width));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const kept = useRef(keptRow);
  kept.current = keptRow;
  const virtualizer = useVirtualizer<HTMLElement, HTMLDivElement>({
    count: rowCount,
    getScrollElement: () => scroller,
    estimateSize: () => ROW_ESTIMATE,
    getItemKey: (row) => keyOf(items[row * columns]),
    gap: GAP,
    overscan: 4,
    scrollMargin: margin,
    // Where the pane has no layout of its own (no style sheet), the window's height stands in.
    observeElementRect: (instance, cb) =>
      observeElementRect(instance, (rect) =>
        cb(rect.height > 0 ? rect : { width: rect.width, height: window.innerHeight }),
      ),
    rangeExtractor: (range: Range) => {
      const rows = new Set(defaultRangeExtractor(range));
      for (const row of [kept.current, focusedRow.current])
        if (row >= 0 && row < range.count) rows.add(row);
      return [...rows].sort((a, b) => a - b);
    },
  });

  const rowOf = (target: EventTarget) =>
    Number((target as Element).closest("[data-grid-row]")?.getAttribute("data-grid-row") ?? -1);

  return (
    <div
      ref={grid}
      className="relative"
      style={{ height: virtualizer.getTotalSize() }}
      onFocus={(event) => {
        focusedRow.current = rowOf(event.target);
      }}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null))
          focusedRow.current = -1;
      }}
    >
      {virtualizer.getVirtualItems().map((row) => (
        <div
          key={row.key}
          ref={virtualizer.measureElement}
          data-index={row.index}
          data-grid-row={row.index}
          className="absolute inset-x-0 top-0"
          style={{ transform: `translateY(${row.start - margin}px)` }}
        >
          <CardGrid stacked={stacked}>
            {items.slice(row.index * columns, (row.index + 1) * columns).map(card)}
          </CardGrid>
        </div>
      ))}
    </div>
  );
}
