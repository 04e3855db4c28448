import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { queryKeys } from "../frame/bridge";
import { saveMeta } from "../frame/data";
import { SECTION_LIST_FRESH_MS } from "../frame/main/frameQueries";
import { useNavigation } from "../frame/navigation";
import { BACKLINK_QUERY_OPTIONS } from "../frame/shared/backlinks";
import { withRecord } from "../frame/shared/records";
import { usePendingFocus } from "../editor/pendingFocus";
import { wikiApi } from "./api";
import { toWikiPage, wikiSubtreeIds, type WikiPage } from "./model";
import { indexPages } from "./search";

const readPages = (pages: readonly WikiPage[] | null | undefined): WikiPage[] =>
  (pages ?? []).map(toWikiPage);

/** The search list lies under the page list's key: whatever refreshes the pages refreshes it. */
export const wikiSearchKey = (projectId: string) => [
  ...queryKeys.wikiPages(projectId),
  "with-nodes",
];

export function useWikiPages(projectId: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.wikiPages(projectId ?? ""),
    queryFn: () => wikiApi.listByProject(projectId ?? ""),
    staleTime: SECTION_LIST_FRESH_MS,
    enabled: !!projectId,
    select: readPages,
  });
}

/**
 * The pages with their blocks, each with its search text. The texts are worked out as the list
 * arrives and kept with it, so neither a key nor opening the section again works them out anew.
 */
export function useWikiSearchList(projectId: string, enabled: boolean) {
  return useQuery({
    queryKey: wikiSearchKey(projectId),
    queryFn: () => wikiApi.listWithNodes(projectId).then(indexPages),
    staleTime: SECTION_LIST_FRESH_MS,
    enabled,
  });
}

/** One page; a page that cannot be read is null (a mention of a deleted page is then orphaned). */
export function useWikiPage(id: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.wikiPage(id ?? ""),
    queryFn: (): Promise<WikiPage | null> =>
      id ? wikiApi.getById(id).catch(() => null) : Promise.resolve(null),
  });
}

export function useWikiBacklinks(pageId: string) {
  return useQuery({
    queryKey: queryKeys.wikiBacklinks(pageId),
    queryFn: () => wikiApi.backlinks(pageId),
    ...BACKLINK_QUERY_OPTIONS,
  });
}

function updatePages(
  client: QueryClient,
  projectId: string,
  change: (pages: WikiPage[]) => WikiPage[],
): void {
  client.setQueryData<WikiPage[]>(queryKeys.wikiPages(projectId), (pages) =>
    pages === undefined ? pages : change(readPages(pages)),
  );
}

export function addCreatedWikiPage(client: QueryClient, page: WikiPage): void {
  updatePages(client, page.projectId, (pages) => withRecord(pages, page));
  client.setQueryData(queryKeys.wikiPage(page.id), page);
  void client.invalidateQueries({ queryKey: queryKeys.wikiPages(page.projectId) });
}

export interface RenameWikiPage {
  id: string;
  projectId: string;
  title: string;
}

export function useRenameWikiPage() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: RenameWikiPage) => wikiApi.rename(v.id, v.title),
    meta: saveMeta<RenameWikiPage>("wiki-title", (v) => v.id),
    onSuccess: (_answer, v) => {
      updatePages(client, v.projectId, (pages) =>
        pages.map((page) => (page.id === v.id ? { ...page, title: v.title } : page)),
      );
      client.setQueryData<WikiPage | null>(queryKeys.wikiPage(v.id), (page) =>
        page ? { ...page, title: v.title } : page,
      );
    },
    onError: (_error, v) =>
      void client.invalidateQueries({ queryKey: queryKeys.wikiPages(v.projectId) }),
  });
}

export interface CreateWikiPage {
  parentPageId: string | null;
  title: string;
}

export function useCreateWikiPage(projectId: string) {
  const client = useQueryClient();
  const selectPage = useNavigation((s) => s.selectPage);
  return useMutation({
    mutationFn: (v: CreateWikiPage) => wikiApi.create(projectId, v.parentPageId, v.title),
    onSuccess: (page) => {
      addCreatedWikiPage(client, page);
      usePendingFocus.getState().setPendingOwner(page.id);
      selectPage(page.id);
    },
    onError: () => void client.invalidateQueries({ queryKey: queryKeys.wikiPages(projectId) }),
  });
}

export interface DeleteWikiPage {
  id: string;
  projectId: string;
}

export function useDeleteWikiPage() {
  const client = useQueryClient();
  const forgetItem = useNavigation((s) => s.forgetItem);
  return useMutation({
    mutationFn: (v: DeleteWikiPage) => wikiApi.delete(v.id),
    onSuccess: (_answer, v) => {
      const cached = client.getQueryData<WikiPage[]>(queryKeys.wikiPages(v.projectId));
      const gone = wikiSubtreeIds(readPages(cached), v.id);
      updatePages(client, v.projectId, (pages) => pages.filter((page) => !gone.has(page.id)));
      for (const id of gone) {
        forgetItem(id);
        // Its mentions turn orphaned at once, as a read of the page would now answer.
        client.setQueryData(queryKeys.wikiPage(id), null);
      }
    },
    onError: (_error, v) =>
      void client.invalidateQueries({ queryKey: queryKeys.wikiPages(v.projectId) }),
  });
}
