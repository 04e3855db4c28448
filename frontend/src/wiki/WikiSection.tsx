import type { ReactNode } from "react";
import { FileText } from "lucide-react";
import { useSectionSearch } from "../controls";
import { useHeaderSearch } from "../frame/main/headerSlots";
import { useNavigation } from "../frame/navigation";
import { useWikiPages, useWikiSearchList } from "./queries";
import { WikiPageColumn } from "./WikiPageColumn";
import { WikiPageView } from "./WikiPageView";
import { WikiSearchResults } from "./WikiSearchResults";

export function WikiLayout({ projectId, children }: { projectId: string; children: ReactNode }) {
  return (
    <div className="flex h-full min-h-0 w-full" data-testid="screen-wiki">
      <WikiPageColumn projectId={projectId} />
      <div className="flex min-w-0 flex-1 flex-col">{children}</div>
    </div>
  );
}

/** A project's wiki: the page column, and the chosen page or the search results beside it. */
export function WikiSection({ projectId }: { projectId: string }) {
  const typed = useSectionSearch("Search pages…").trim();
  const query = typed.toLowerCase();
  const clearSearch = useHeaderSearch((s) => s.clear);
  const pages = useWikiPages(projectId);
  // The pages with their blocks are read while a query is typed, once per read: the keys then
  // only look through what was read.
  const searchList = useWikiSearchList(projectId, query !== "");
  const selectedPageId = useNavigation((s) => s.selectedPageId);
  const selectPage = useNavigation((s) => s.selectPage);
  const page = pages.data?.find((p) => p.id === selectedPageId);

  let body: ReactNode = null;
  if (query !== "") {
    body = (
      <WikiSearchResults
        query={query}
        typed={typed}
        index={searchList.data}
        pages={pages.data ?? []}
        onOpen={(id) => {
          selectPage(id);
          clearSearch();
        }}
      />
    );
  } else if (page) {
    body = <WikiPageView key={page.id} page={page} />;
  } else if (pages.data !== undefined) {
    body = (
      <div className="flex h-full flex-col items-center justify-center gap-3 text-neutral-500">
        <FileText aria-hidden className="h-10 w-10 opacity-30" />
        <p className="text-sm">Pick a page or make one</p>
      </div>
    );
  }
  return <WikiLayout projectId={projectId}>{body}</WikiLayout>;
}
