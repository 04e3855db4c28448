import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { useVirtualizer, type Range } from "@tanstack/react-virtual";
import { CardGrid } from "./CardGrid";
import { observePaneRect, rangeReachingFocus, scrollParent } from "./virtualRange";

// Up to this many cards the grid is drawn whole; a longer one draws only the rows of cards near
// the visible part of the pane that scrolls it, the rest being room of the height they take.
export const VIRTUAL_GRID_FROM = 100;

const MIN_CARD = 220;
const GAP = 12;
const ROW_ESTIMATE = 110;

/** The nearest ancestor that scrolls vertically, or the document's scrolling element. */
function scrollingPane(el: HTMLElement): HTMLElement | null {
  return (
    scrollParent(el) ??
    (document.scrollingElement as HTMLElement | null) ??
    document.documentElement
  );
}

/**
 * The cards of `items` as a `CardGrid`, in the same order and columns. A long one draws the rows
 * near the view as one grid, each card keyed by its own key, so a card keeps its element (and the
 * focus) when the columns change or rows come and go. The drawn rows reach the row holding the
 * focus while it is near, so that Tab moves on from a card to the next as the focused card scrolls
 * into view and the rows after it are drawn. A grid once long stays drawn so while it is mounted,
 * however short a search makes it: its cards are then drawn again with what they now show rather
 * than built anew in another grid.
 *
 * `revealKey`, when given, is the card scrolled to whenever `revealId` (what it shows, by default
 * the key itself) changes, which then scrolls itself into view. With cards keyed by place, a
 * search moving the record to another card does not scroll to it.
 */
export function VirtualCardGrid<T>({
  items,
  keyOf,
  card,
  revealKey,
  revealId = revealKey,
  stacked = false,
}: {
  items: readonly T[];
  keyOf: (item: T) => string;
  card: (item: T) => ReactNode;
  revealKey?: string;
  revealId?: string;
  stacked?: boolean;
}) {
  const [long, setLong] = useState(false);
  if (!long && items.length >= VIRTUAL_GRID_FROM) setLong(true);
  if (!long && items.length < VIRTUAL_GRID_FROM)
    return <CardGrid stacked={stacked}>{items.map(card)}</CardGrid>;
  return (
    <LongCardGrid
      items={items}
      keyOf={keyOf}
      card={card}
      revealKey={revealKey}
      revealId={revealId}
      stacked={stacked}
    />
  );
}

// How far (in rows) the drawn rows stretch to keep the focused card drawn.
const FOCUS_REACH = 40;
// The rows drawn past each end of the view, once the grid has been shown.
const OVERSCAN = 2;

function LongCardGrid<T>({
  items,
  keyOf,
  card,
  revealKey,
  revealId,
  stacked,
}: {
  items: readonly T[];
  keyOf: (item: T) => string;
  card: (item: T) => ReactNode;
  revealKey?: string;
  revealId?: string;
  stacked: boolean;
}) {
  const grid = useRef<HTMLDivElement>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [margin, setMargin] = useState(0);
  const [width, setWidth] = useState(0);
  const focusedKey = useRef<string | null>(null);
  // The first frame draws only the rows in view, so that a long grid shows as soon as a short one;
  // the rows just past them follow in the next frame, ready for scrolling and Tab.
  const [overscan, setOverscan] = useState(0);
  useEffect(() => {
    const frame = requestAnimationFrame(() => setOverscan(OVERSCAN));
    return () => cancelAnimationFrame(frame);
  }, []);

  // Until the grid has been placed its columns are not known, and nothing of the list is worked
  // out; then its first row is drawn alone and measured, and its height taken for every row not
  // yet drawn, so that the rows filling the view are drawn at once rather than a few at a time.
  const [placed, setPlaced] = useState(false);
  const [typical, setTypical] = useState<number | null>(null);
  const columns = stacked ? 1 : Math.max(1, Math.floor((width + GAP) / (MIN_CARD + GAP)));
  const rowCount = placed ? Math.ceil(items.length / columns) : 0;
  // The row of a card by its key, only looked up for the card to show or the focused one.
  const rowOfKey = useMemo(() => {
    let rows: Map<string, number> | undefined;
    return (key: string) => {
      if (rows === undefined) {
        rows = new Map();
        items.forEach((item, at) => rows!.set(keyOf(item), Math.floor(at / columns)));
      }
      return rows.get(key);
    };
  }, [items, keyOf, columns]);
  const rowOf = useRef(rowOfKey);
  rowOf.current = rowOfKey;

  // The grid's width sets the columns; its top within the pane's content moves when what is above
  // it changes, so both are read after every render and set only when they changed.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const el = grid.current;
    if (!el) return;
    if (!placed) setPlaced(true);
    const first = typical === null ? el.querySelector("[data-index]") : null;
    if (first) setTypical(first.getBoundingClientRect().height || ROW_ESTIMATE);
    const pane = scrollingPane(el);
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

  const virtualizer = useVirtualizer<HTMLElement, HTMLDivElement>({
    count: rowCount,
    getScrollElement: () => scroller,
    estimateSize: useCallback(() => typical ?? ROW_ESTIMATE, [typical]),
    gap: GAP,
    overscan,
    scrollMargin: margin,
    observeElementRect: observePaneRect,
    rangeExtractor: (range: Range) =>
      typical === null
        ? [0]
        : rangeReachingFocus(
            range,
            focusedKey.current === null ? undefined : rowOf.current(focusedKey.current),
            FOCUS_REACH,
          ),
  });

  const revealRow = revealKey === undefined ? undefined : rowOfKey(revealKey);
  useLayoutEffect(() => {
    if (revealRow !== undefined && scroller)
      virtualizer.scrollToIndex(revealRow, { align: "auto" });
    // Only when what to show or its pane changes, not when its row or card moves.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [revealId, scroller]);

  const rows = virtualizer.getVirtualItems();
  const top = rows.length > 0 ? rows[0].start - margin : 0;
  const firstRow = rows.length > 0 ? rows[0].index : 0;
  const drawn =
    rows.length > 0
      ? items.slice(firstRow * columns, (rows[rows.length - 1].index + 1) * columns)
      : [];

  return (
    <div
      ref={grid}
      className="relative"
      style={{ height: virtualizer.getTotalSize() }}
      onFocus={(event) => {
        focusedKey.current =
          (event.target as Element).closest("[data-card-key]")?.getAttribute("data-card-key") ??
          null;
      }}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null))
          focusedKey.current = null;
      }}
    >
      <div
        className="absolute inset-x-0 grid gap-3"
        style={{
          top,
          gridTemplateColumns: stacked ? "minmax(0, 1fr)" : `repeat(${columns}, minmax(0, 1fr))`,
        }}
      >
        {drawn.map((item, at) => {
          const key = keyOf(item);
          const first = at % columns === 0;
          return (
            <div
              key={key}
              data-card-key={key}
              className="flex flex-col"
              ref={first ? virtualizer.measureElement : undefined}
              data-index={first ? firstRow + at / columns : undefined}
            >
              {card(item)}
            </div>
          );
        })}
      </div>
    </div>
  );
}
