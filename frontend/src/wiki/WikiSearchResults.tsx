import { ChevronRight, FileText } from "lucide-react";
import { wikiPageDisplayName } from "../frame/main/displayNames";
import type { WikiPage, WikiPageWithNodes } from "./model";
import { resultsHeading, searchPages } from "./search";

export function WikiSearchResults({
  query,
  typed,
  list,
  pages,
  onOpen,
}: {
  /** Trimmed and lower-cased. */
  query: string;
  /** As typed, only trimmed. */
  typed: string;
  /** The pages with their blocks, once they have arrived. */
  list: readonly WikiPageWithNodes[] | undefined;
  /** The light page list, for the parents' titles. */
  pages: readonly WikiPage[];
  onOpen: (id: string) => void;
}) {
  const hits = list === undefined ? [] : searchPages(list, query);
  const byId = new Map(pages.map((page) => [page.id, page]));
  return (
    <section aria-label="Search results" className="h-full overflow-y-auto px-10 py-8">
      <h2 className="mb-4 text-sm text-neutral-400" aria-live="polite">
        {list === undefined ? "Searching…" : resultsHeading(hits.length, typed)}
      </h2>
      {list !== undefined && hits.length === 0 && (
        <div className="flex flex-col items-center gap-3 py-16 text-neutral-500">
          <FileText aria-hidden className="h-8 w-8 opacity-40" />
          <p className="text-sm">No pages match</p>
        </div>
      )}
      <ul className="flex max-w-[680px] flex-col gap-1">
        {hits.map(({ page, snippet }) => {
          const parent = page.parentPageId ? byId.get(page.parentPageId) : undefined;
          return (
            <li key={page.id}>
              <button
                type="button"
                onClick={() => onOpen(page.id)}
                className="flex w-full flex-col gap-1 rounded-lg px-3 py-2 text-left hover:bg-neutral-800/60"
              >
                <span className="flex min-w-0 items-center gap-2 text-sm text-neutral-100">
                  <FileText aria-hidden className="h-4 w-4 shrink-0 text-neutral-500" />
                  <span className="truncate">{wikiPageDisplayName(page)}</span>
                  {page.parentPageId && (
                    <>
                      <ChevronRight aria-hidden className="h-3 w-3 shrink-0 text-neutral-600" />
                      <span className="truncate text-xs text-neutral-500">
                        {wikiPageDisplayName(parent ?? { title: "" })}
                      </span>
                    </>
                  )}
                </span>
                {snippet !== null && (
                  <span className="line-clamp-2 break-words pl-6 text-xs text-neutral-400">
                    {snippet}
                  </span>
                )}
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
