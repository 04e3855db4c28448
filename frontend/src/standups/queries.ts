import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "../frame/bridge";
import { standupsApi } from "./api";
import { toStandup, type Standup } from "./model";

// The frame's counts fill the list's cache entry with the service's own records.
const readStandups = (list: readonly Standup[] | null | undefined): Standup[] =>
  (list ?? []).map((standup) => toStandup({ ...standup, day: standup.day ?? standup.rawDay }));

export function useStandups(projectId: string) {
  return useQuery({
    queryKey: queryKeys.standups(projectId),
    queryFn: () => standupsApi.list(projectId),
    enabled: projectId !== "",
    select: readStandups,
  });
}

export function useStandupDay(projectId: string, day: string) {
  return useQuery({
    queryKey: queryKeys.standupDay(projectId, day),
    queryFn: () => standupsApi.day(projectId, day),
    enabled: projectId !== "" && day !== "",
  });
}

export interface CreateStandup {
  projectId: string;
  day: string;
}

export function useCreateStandup() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: CreateStandup) => standupsApi.create(v.projectId, v.day),
    onSettled: (_answer, _error, v) =>
      client.invalidateQueries({ queryKey: queryKeys.standups(v.projectId) }),
  });
}

export interface DeleteStandup {
  id: string;
  projectId: string;
}

export function useDeleteStandup() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: DeleteStandup) => standupsApi.delete(v.id),
    onSuccess: (_answer, v) =>
      client.invalidateQueries({ queryKey: queryKeys.standups(v.projectId) }),
  });
}
