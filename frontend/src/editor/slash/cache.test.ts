import { QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { queryKeys } from "../../frame/bridge";
import { addToCache } from "./cache";

type Page = { id: string; title: string };
const addWikiPageToCache = (client: QueryClient, projectId: string, page: Page) =>
  addToCache(client, queryKeys.wikiPages(projectId), queryKeys.wikiPage(page.id), page);

describe("a record made from the slash menu", () => {
  it("joins its list once, also when a fetch of the list already brought it in", () => {
    const client = new QueryClient();
    const page = { id: "w2", title: "New Page" } as Page;
    client.setQueryData(queryKeys.wikiPages("p"), [{ id: "w1", title: "Old" }, page]);
    addWikiPageToCache(client, "p", { ...page, title: "New Page" });
    expect(client.getQueryData<Page[]>(queryKeys.wikiPages("p"))?.map((p) => p.id)).toEqual([
      "w1",
      "w2",
    ]);
    addWikiPageToCache(client, "p", { id: "w3", title: "Next" } as Page);
    expect(client.getQueryData<Page[]>(queryKeys.wikiPages("p"))?.map((p) => p.id)).toEqual([
      "w1",
      "w2",
      "w3",
    ]);
    expect(client.getQueryData(queryKeys.wikiPage("w3"))).toEqual({ id: "w3", title: "Next" });
  });
});
