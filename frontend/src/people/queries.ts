import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { queryKeys } from "../frame/bridge";
import { saveMeta } from "../frame/data";
import { SECTION_LIST_FRESH_MS } from "../frame/main/frameQueries";
import { useNavigation } from "../frame/navigation";
import { withRecord } from "../frame/shared/records";
import { actorsApi } from "./api";
import { toActor, type Actor } from "./model";

// The frame's counts fill the same cache entry with the service's own records; reading through
// toActor gives the screens one shape whichever filled it.
const readActors = (actors: readonly Actor[] | null | undefined): Actor[] =>
  (actors ?? []).map(toActor);

export function useActors(projectId: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.actors(projectId ?? ""),
    queryFn: () => actorsApi.listByProject(projectId ?? ""),
    staleTime: SECTION_LIST_FRESH_MS,
    enabled: !!projectId,
    select: readActors,
  });
}

/** One actor; an actor that cannot be read is null (a mention of a deleted one is then orphaned). */
export function useActor(id: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.actor(id ?? ""),
    queryFn: (): Promise<Actor | null> =>
      id ? actorsApi.getById(id).catch(() => null) : Promise.resolve(null),
  });
}

function updateActors(
  client: QueryClient,
  projectId: string,
  change: (actors: Actor[]) => Actor[],
): void {
  client.setQueryData<Actor[]>(queryKeys.actors(projectId), (actors) =>
    actors === undefined ? actors : change(readActors(actors)),
  );
}

const refetchActors = (client: QueryClient, projectId: string) =>
  void client.invalidateQueries({ queryKey: queryKeys.actors(projectId) });

export interface CreateActor {
  name: string;
  lastName: string;
}

export function useCreateActor(projectId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: CreateActor) => actorsApi.create(projectId, v.name, v.lastName),
    onSuccess: (actor) => {
      updateActors(client, projectId, (actors) => withRecord(actors, actor));
      client.setQueryData(queryKeys.actor(actor.id), actor);
      refetchActors(client, projectId);
    },
    onError: () => refetchActors(client, projectId),
  });
}

export interface DeleteActor {
  id: string;
  projectId: string;
}

export function useDeleteActor() {
  const client = useQueryClient();
  const forgetItem = useNavigation((s) => s.forgetItem);
  return useMutation({
    mutationFn: (v: DeleteActor) => actorsApi.delete(v.id),
    onSuccess: (_answer, v) => {
      updateActors(client, v.projectId, (actors) => actors.filter((a) => a.id !== v.id));
      forgetItem(v.id);
      // Its mentions turn orphaned at once, as a read of the person would now answer.
      client.setQueryData(queryKeys.actor(v.id), null);
    },
    onError: (_error, v) => refetchActors(client, v.projectId),
  });
}

export interface UpdateActor {
  id: string;
  projectId: string;
  name: string;
  lastName: string;
  attributes: Record<string, unknown>;
}

export function useUpdateActor() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: UpdateActor) => actorsApi.update(v.id, v.name, v.lastName, v.attributes),
    meta: saveMeta<UpdateActor>("actor", (v) => v.id),
    onSuccess: (_answer, v) => {
      const change = (actor: Actor): Actor => ({
        ...actor,
        name: v.name,
        lastName: v.lastName,
        attributes: v.attributes,
      });
      updateActors(client, v.projectId, (actors) =>
        actors.map((actor) => (actor.id === v.id ? change(actor) : actor)),
      );
      refetchActors(client, v.projectId);
      client.setQueryData<Actor | null>(queryKeys.actor(v.id), (actor) =>
        actor ? change(toActor(actor)) : actor,
      );
    },
    onError: (_error, v) => refetchActors(client, v.projectId),
  });
}
