import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { queryKeys, saveMeta } from "../frame/data";
import { withRecord } from "../frame/shared/records";
import { projectsApi } from "./api";
import type { ProjectModel } from "./model";

export function useProjects() {
  return useQuery({
    queryKey: queryKeys.projects(),
    queryFn: () => projectsApi.list(),
    staleTime: Infinity,
  });
}

type Kept = { previous: ProjectModel[] | undefined };

async function editProject(
  client: QueryClient,
  id: string,
  patch: Partial<ProjectModel>,
): Promise<Kept> {
  const key = queryKeys.projects();
  await client.cancelQueries({ queryKey: key });
  const previous = client.getQueryData<ProjectModel[]>(key);
  client.setQueryData<ProjectModel[]>(
    key,
    (previous ?? []).map((p) => (p.id === id ? { ...p, ...patch } : p)),
  );
  return { previous };
}

function rollBack(client: QueryClient, kept: Kept | undefined) {
  if (kept?.previous !== undefined) client.setQueryData(queryKeys.projects(), kept.previous);
}

export function useCreateProject() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (name: string) => projectsApi.create(name),
    onSuccess: (project) => {
      client.setQueryData<ProjectModel[]>(queryKeys.projects(), (list) =>
        withRecord(list, project),
      );
    },
    onError: () => client.invalidateQueries({ queryKey: queryKeys.projects() }),
  });
}

// The project's records that mentions in other projects show, each read by a query of its own.
const MENTIONED_RECORDS = [queryKeys.wikiPage, queryKeys.actor, queryKeys.meeting, queryKeys.topic];

/** The cached reads of single records that belong to project `projectId`. */
function projectRecordQueries(client: QueryClient, projectId: string) {
  return client
    .getQueryCache()
    .findAll({
      predicate: ({ queryKey, state }) => {
        const id = queryKey[queryKey.length - 1];
        if (typeof id !== "string") return false;
        const shape = JSON.stringify(queryKey);
        if (!MENTIONED_RECORDS.some((key) => JSON.stringify(key(id)) === shape)) return false;
        const data = state.data as { projectId?: unknown } | null | undefined;
        return data?.projectId === projectId;
      },
    })
    .map((query) => query.queryKey);
}

// A deletion may stop half-way in the core; refetching everything it touches
// shows what actually remains.
export function useDeleteProject() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => projectsApi.delete(id),
    // Mentions of its pages, people, meetings and topics turn orphaned at once, as reading
    // those records would now answer; after a failure they are read again.
    onSuccess: (_answer, id) => {
      for (const queryKey of projectRecordQueries(client, id)) client.setQueryData(queryKey, null);
    },
    onError: (_error, id) =>
      Promise.all(
        projectRecordQueries(client, id).map((queryKey) =>
          client.invalidateQueries({ queryKey, exact: true }),
        ),
      ),
    onSettled: () =>
      Promise.all(
        [
          queryKeys.projects(),
          queryKeys.taskGroupsRoot(),
          queryKeys.allTasks(),
          queryKeys.allDeadlines(),
          queryKeys.remindersRoot(),
        ].map((queryKey) => client.invalidateQueries({ queryKey })),
      ),
  });
}

export function usePickProjectImage() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => projectsApi.pickAndSetImage(id),
    onSuccess: (project, id) => {
      if (project === null) return;
      client.setQueryData<ProjectModel[]>(queryKeys.projects(), (list) =>
        list?.map((p) => (p.id === id ? project : p)),
      );
    },
  });
}

export function useClearProjectImage() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => projectsApi.clearImage(id),
    onSuccess: (_r, id) => {
      client.setQueryData<ProjectModel[]>(queryKeys.projects(), (list) =>
        list?.map((p) => (p.id === id ? { ...p, imageDataUrl: "" } : p)),
      );
    },
  });
}

export function useSetProjectDeadline() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; deadlineId: string | null }) =>
      projectsApi.setDeadline(v.id, v.deadlineId),
    onMutate: (v) => editProject(client, v.id, { deadlineId: v.deadlineId }),
    onError: (_e, _v, kept) => rollBack(client, kept),
  });
}

export function useRenameProject() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; name: string }) => projectsApi.rename(v.id, v.name),
    meta: saveMeta("project-name", (v: { id: string }) => v.id),
    onMutate: (v) => editProject(client, v.id, { name: v.name }),
    onError: (_e, _v, kept) => rollBack(client, kept),
  });
}
