import type { QueryClient } from "@tanstack/react-query";
import { queryKeys } from "../../frame/bridge";
import { withRecord } from "../../frame/shared/records";
import type { Actor } from "../../people/model";
import type { MeetingNote } from "../../meetings/model";
import type { WikiPage } from "../../wiki/model";

// A record made on the spot joins its list at once, so the next menu or screen shows it before
// the list is read again.

function addToCache<T extends { id: string }>(
  client: QueryClient,
  listKey: readonly unknown[],
  itemKey: readonly unknown[],
  record: T,
): void {
  client.setQueryData<T[]>(listKey, (list) => withRecord(list, record));
  client.setQueryData(itemKey, record);
  void client.invalidateQueries({ queryKey: listKey, exact: true });
}

export function addMeetingToCache(client: QueryClient, projectId: string, note: MeetingNote) {
  addToCache(client, queryKeys.meetings(projectId), queryKeys.meeting(note.id), note);
}

export function addActorToCache(client: QueryClient, projectId: string, actor: Actor) {
  addToCache(client, queryKeys.actors(projectId), queryKeys.actor(actor.id), actor);
}

export function addWikiPageToCache(client: QueryClient, projectId: string, page: WikiPage) {
  addToCache(client, queryKeys.wikiPages(projectId), queryKeys.wikiPage(page.id), page);
}
