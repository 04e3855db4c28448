import { wikiService } from "../frame/bridge";
import { toBacklink, toWikiPage, toWikiPageWithNodes } from "./model";

export const wikiApi = {
  listByProject: (projectId: string) =>
    wikiService.listWikiPages(projectId).then((pages) => pages.map(toWikiPage)),
  listWithNodes: (projectId: string) =>
    wikiService.listWikiPagesWithNodes(projectId).then((pages) => pages.map(toWikiPageWithNodes)),
  getById: (id: string) => wikiService.getWikiPage(id).then(toWikiPage),
  /** A top-level page has no parent, which the core takes as the empty text. */
  create: (projectId: string, parentPageId: string | null, title: string) =>
    wikiService.createWikiPage(projectId, parentPageId ?? "", title).then(toWikiPage),
  rename: (id: string, title: string) => wikiService.renameWikiPage(id, title),
  delete: (id: string) => wikiService.deleteWikiPage(id),
  backlinks: (pageId: string) =>
    wikiService.findWikiBacklinks(pageId).then((links) => (links ?? []).map(toBacklink)),
};
