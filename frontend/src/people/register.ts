import { PeopleScreen } from "./PeopleScreen";
import type { QueryClient } from "@tanstack/react-query";
import { queryKeys } from "../frame/bridge";
import { registerProjectScreen } from "../frame/main/screens";
import { addToCache, registerRichTextNode, registerSlashList } from "../editor";
import { actorMention } from "./actorMention";
import { actorsApi } from "./api";
import type { Actor } from "./model";
import { useActors } from "./queries";

export function addActorToCache(client: QueryClient, projectId: string, actor: Actor) {
  addToCache(client, queryKeys.actors(projectId), queryKeys.actor(actor.id), actor);
}

const actorLink = (actor: { id: string; name: string; lastName: string }) => ({
  node: "actorMention",
  attrs: { id: actor.id, name: actor.name, lastName: actor.lastName },
});

export function registerPeople(): void {
  registerRichTextNode(actorMention);
  registerSlashList<Actor>("actor", {
    useRecords: (projectId) => useActors(projectId).data,
    mention: actorLink,
    create: async (client, projectId) => {
      const actor = await actorsApi.create(projectId, "New Actor", "");
      addActorToCache(client, projectId, actor);
      return actorLink(actor);
    },
  });
  registerProjectScreen("actors", PeopleScreen);
}
