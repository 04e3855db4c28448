import { WikiSection } from "./WikiSection";
import type { QueryClient } from "@tanstack/react-query";
import { queryKeys } from "../frame/bridge";
import { registerProjectScreen } from "../frame/main/screens";
import { addToCache, registerRichTextNode, registerSlashList } from "../editor";
import { wikiApi } from "./api";
import type { WikiPage } from "./model";
import { useWikiPages } from "./queries";
import { wikiMention } from "./wikiMention";

export function addWikiPageToCache(client: QueryClient, projectId: string, page: WikiPage) {
  addToCache(client, queryKeys.wikiPages(projectId), queryKeys.wikiPage(page.id), page);
}

const pageLink = (page: { id: string; title: string }) => ({
  node: "wikiMention",
  attrs: { id: page.id, title: page.title },
});

export function registerWiki(): void {
  registerRichTextNode(wikiMention);
  registerSlashList<WikiPage, { id: string; title: string }>("wiki", {
    useRecords: (projectId) => useWikiPages(projectId).data,
    mention: pageLink,
    create: async (client, projectId) => {
      const page = await wikiApi.create(projectId, null, "New Page");
      addWikiPageToCache(client, projectId, page);
      return pageLink(page);
    },
  });
  registerProjectScreen("wiki", WikiSection);
}
