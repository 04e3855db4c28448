import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { measureElement, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { ChevronRight, FileText } from "lucide-react";
import { wikiPageDisplayName } from "../frame/main/displayNames";
import { observePaneRect, rangeReachingFocus } from "../frame/shared/virtualRange";
import type { WikiPage } from "./model";
import { resultsHeading, searchPages, type IndexedPage, type WikiSearchHit } from "./search";

// A search of a large wiki can find thousands of pages: only the results near the visible part of
// the list are drawn, the rest being room of the height they take. A result without a snippet is
// one line high, one with a snippet up to three; each is measured once drawn. The focused result
// stays drawn while it is near, so that Tab moves on from it to the next as it scrolls into view.
const TITLE_ONLY = 36;
const WITH_SNIPPET = 72;
const GAP = 4;
const OVERSCAN = 10;
const FOCUS_REACH = 40;

export function WikiSearchResults({
  query,
  typed,
  index,
  pages,
  onOpen,
}: {
  /** Trimmed and lower-cased. */
  query: string;
  /** As typed, only trimmed. */
  typed: string;
  /** The pages with their search texts, once they have arrived. */
  index: readonly IndexedPage[] | undefined;
  /** The light page list, for the parents' titles. */
  pages: readonly WikiPage[];
  onOpen: (id: string) => void;
}) {
  const hits = useMemo(
    () => (index === undefined ? [] : searchPages(index, query)),
    [index, query],
  );
  const byId = useMemo(() => new Map(pages.map((page) => [page.id, page])), [pages]);
  const scroller = useRef<HTMLElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const focused = useRef<number | undefined>(undefined);
  // The list's top within the pane's content, below the heading, which may change with any
  // drawing: read after each one, set only when it changed.
  const [margin, setMargin] = useState(0);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const top = list.current?.offsetTop ?? 0;
    if (top !== margin) setMargin(top);
  });
  const virtualizer = useVirtualizer<HTMLElement, HTMLLIElement>({
    count: hits.length,
    getScrollElement: () => scroller.current,
    estimateSize: (at) => (hits[at].snippet === null ? TITLE_ONLY : WITH_SNIPPET),
    getItemKey: (at) => hits[at].page.id,
    gap: GAP,
    overscan: OVERSCAN,
    scrollMargin: margin,
    observeElementRect: observePaneRect,
    // Where there is no layout (no style sheet), the estimate stands in for a result's height.
    measureElement: (element, entry, instance) =>
      measureElement(element, entry, instance) ||
      instance.options.estimateSize(Number(element.getAttribute("data-index"))),
    rangeExtractor: (range: Range) => rangeReachingFocus(range, focused.current, FOCUS_REACH),
  });
  const drawn = virtualizer.getVirtualItems();
  const before = drawn.length > 0 ? drawn[0].start - margin : 0;
  const after =
    drawn.length > 0 ? virtualizer.getTotalSize() - (drawn[drawn.length - 1].end - margin) : 0;

  return (
    <section
      ref={scroller}
      aria-label="Search results"
      className="relative h-full overflow-y-auto px-10 py-8"
    >
      <h2 className="mb-4 text-sm text-neutral-400" aria-live="polite">
        {index === undefined ? "Searching…" : resultsHeading(hits.length, typed)}
      </h2>
      {index !== undefined && hits.length === 0 && (
        <div className="flex flex-col items-center gap-3 py-16 text-neutral-500">
          <FileText aria-hidden className="h-8 w-8 opacity-40" />
          <p className="text-sm">No pages match</p>
        </div>
      )}
      <ul
        ref={list}
        className="flex max-w-[680px] flex-col gap-1"
        style={{ paddingTop: before, paddingBottom: after }}
        onFocus={(event) => {
          const item = (event.target as Element).closest("li[data-index]");
          focused.current = item ? Number(item.getAttribute("data-index")) : undefined;
        }}
        onBlur={(event) => {
          if (!event.currentTarget.contains(event.relatedTarget as Node | null))
            focused.current = undefined;
        }}
      >
        {drawn.map((row) => (
          <li key={row.key} data-index={row.index} ref={virtualizer.measureElement}>
            <SearchHit
              hit={hits[row.index]}
              parent={parentOf(hits[row.index], byId)}
              onOpen={onOpen}
            />
          </li>
        ))}
      </ul>
    </section>
  );
}

function parentOf({ page }: WikiSearchHit, byId: ReadonlyMap<string, WikiPage>) {
  return page.parentPageId ? (byId.get(page.parentPageId) ?? { title: "" }) : null;
}

function SearchHit({
  hit: { page, snippet },
  parent,
  onOpen,
}: {
  hit: WikiSearchHit;
  /** The parent page, when there is one: its title, or nothing known of it. */
  parent: { title: string } | null;
  onOpen: (id: string) => void;
}) {
  return (
    <button
      type="button"
      onClick={() => onOpen(page.id)}
      className="flex w-full flex-col gap-1 rounded-lg px-3 py-2 text-left hover:bg-neutral-800/60"
    >
      <span className="flex min-w-0 items-center gap-2 text-sm text-neutral-100">
        <FileText aria-hidden className="h-4 w-4 shrink-0 text-neutral-500" />
        <span className="truncate">{wikiPageDisplayName(page)}</span>
        {parent && (
          <>
            <ChevronRight aria-hidden className="h-3 w-3 shrink-0 text-neutral-600" />
            <span className="truncate text-xs text-neutral-500">{wikiPageDisplayName(parent)}</span>
          </>
        )}
      </span>
      {snippet !== null && (
        <span className="line-clamp-2 break-words pl-6 text-xs text-neutral-400">{snippet}</span>
      )}
    </button>
  );
}
