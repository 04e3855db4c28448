// Queries and mutations of tasks, task groups and statuses. Every task screen
// reads the one all-tasks list; every task change edits it in place first and
// puts the kept list back when the core refuses.
import { withRecord } from "../frame/shared/records";

import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { normalizeDay, nowWithOffset } from "../frame/dates";
import { queryKeys, saveMeta } from "../frame/data";
import { statusesApi, taskGroupsApi, tasksApi } from "./api";
import {
  builtinStatusPatch,
  datesPatch,
  moveChecklistEntry,
  moveInList,
  toChecklistEntry,
  type BuiltinStatus,
  type ChecklistEntry,
  type Priority,
  type TaskModel,
} from "./model";

export function useAllTasks() {
  return useQuery({ queryKey: queryKeys.allTasks(), queryFn: () => tasksApi.listAll() });
}

export function useStatuses() {
  return useQuery({ queryKey: queryKeys.statuses(), queryFn: () => statusesApi.listAll() });
}

export function useProjectTaskGroups(projectId: string | null | undefined) {
  const id = projectId ?? "";
  return useQuery({
    queryKey: queryKeys.taskGroups(id),
    queryFn: () => taskGroupsApi.list(id),
    enabled: id !== "",
  });
}

export function useAllTaskGroups() {
  return useQuery({ queryKey: queryKeys.allTaskGroups(), queryFn: () => taskGroupsApi.listAll() });
}

type Kept = { previous: TaskModel[] | undefined };

// Cancel running fetches first so that a fetch begun before the change cannot
// overwrite it when it lands.
async function editTasks(
  client: QueryClient,
  edit: (tasks: TaskModel[]) => TaskModel[],
): Promise<Kept> {
  const key = queryKeys.allTasks();
  await client.cancelQueries({ queryKey: key });
  const previous = client.getQueryData<TaskModel[]>(key);
  client.setQueryData<TaskModel[]>(key, edit(previous ?? []));
  return { previous };
}

function editTask(
  client: QueryClient,
  id: string,
  patch: (task: TaskModel) => Partial<TaskModel>,
): Promise<Kept> {
  return editTasks(client, (tasks) => tasks.map((t) => (t.id === id ? { ...t, ...patch(t) } : t)));
}

function rollBack(client: QueryClient, kept: Kept | undefined) {
  if (kept?.previous !== undefined) client.setQueryData(queryKeys.allTasks(), kept.previous);
}

function invalidateTasks(client: QueryClient) {
  return client.invalidateQueries({ queryKey: queryKeys.allTasks() });
}

const emptyToNull = (value: string) => (value === "" ? null : value);

export function useCreateTask() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { projectId: string; title: string; startNow: boolean }) =>
      tasksApi.create(v.projectId, v.title, v.startNow),
    onSuccess: (task) => {
      client.setQueryData<TaskModel[]>(queryKeys.allTasks(), (tasks) => withRecord(tasks, task));
    },
    onError: () => invalidateTasks(client),
  });
}

export function useMoveTask() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; afterId: string; beforeId: string }) =>
      tasksApi.move(v.id, v.afterId, v.beforeId),
    onMutate: (v) => editTasks(client, (tasks) => moveInList(tasks, v.id, v.afterId, v.beforeId)),
    onError: (_e, _v, kept) => rollBack(client, kept),
    onSettled: () => invalidateTasks(client),
  });
}

export function useSetBuiltinStatus() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; status: BuiltinStatus }) =>
      tasksApi.setBuiltinStatus(v.id, v.status),
    onMutate: (v) => {
      const now = nowWithOffset();
      return editTask(client, v.id, (t) => ({
        statusId: null,
        ...builtinStatusPatch(t, v.status, now, normalizeDay),
      }));
    },
    onError: (_e, _v, kept) => rollBack(client, kept),
    onSettled: () => invalidateTasks(client),
  });
}

export function useDeleteTask() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => tasksApi.delete(id),
    onSuccess: (_r, id) => {
      client.setQueryData<TaskModel[]>(queryKeys.allTasks(), (tasks) =>
        tasks?.filter((t) => t.id !== id),
      );
      return invalidateTasks(client);
    },
    onError: () => invalidateTasks(client),
  });
}

export function useSetCustomStatus() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; statusId: string }) => tasksApi.setStatus(v.id, v.statusId),
    onMutate: (v) => editTask(client, v.id, () => ({ statusId: emptyToNull(v.statusId) })),
    onError: (_e, _v, kept) => rollBack(client, kept),
  });
}

export function useCreateStatus() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (name: string) => statusesApi.create(name),
    onSuccess: () => client.invalidateQueries({ queryKey: queryKeys.statuses() }),
  });
}

export function useUpdateTaskTitle() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; title: string }) => tasksApi.updateTitle(v.id, v.title),
    meta: saveMeta("task-title", (v: { id: string }) => v.id),
    onMutate: (v) => editTask(client, v.id, () => ({ title: v.title })),
    onError: (_e, _v, kept) => rollBack(client, kept),
  });
}

export function useSetTaskAttributes() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; attributes: Record<string, unknown> }) =>
      tasksApi.setAttributes(v.id, v.attributes),
    onMutate: (v) => editTask(client, v.id, () => ({ attributes: v.attributes })),
    onError: (_e, _v, kept) => rollBack(client, kept),
  });
}

export function useSetTaskProject() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; projectId: string }) => tasksApi.setProject(v.id, v.projectId),
    onMutate: (v) => editTask(client, v.id, () => ({ projectId: v.projectId, groupId: null })),
    onError: (_e, _v, kept) => rollBack(client, kept),
    onSettled: () =>
      Promise.all([
        invalidateTasks(client),
        client.invalidateQueries({ queryKey: queryKeys.remindersRoot() }),
      ]),
  });
}

export function useSetTaskDeadline() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; deadlineId: string }) => tasksApi.setDeadline(v.id, v.deadlineId),
    onMutate: (v) => editTask(client, v.id, () => ({ deadlineId: emptyToNull(v.deadlineId) })),
    onError: (_e, _v, kept) => rollBack(client, kept),
  });
}

export function useSetTaskDates() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; field: "startedAt" | "doneAt"; dateISO: string }) =>
      v.field === "startedAt"
        ? tasksApi.setStartedAt(v.id, v.dateISO)
        : tasksApi.setDoneAt(v.id, v.dateISO),
    onMutate: (v) => editTask(client, v.id, (t) => datesPatch(t, v.field, v.dateISO)),
    onError: (_e, _v, kept) => rollBack(client, kept),
    onSettled: () => invalidateTasks(client),
  });
}

export function useSetTaskGroup() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; groupId: string }) => tasksApi.setGroup(v.id, v.groupId),
    onMutate: (v) => editTask(client, v.id, () => ({ groupId: emptyToNull(v.groupId) })),
    onError: (_e, _v, kept) => rollBack(client, kept),
  });
}

export function useSetTaskPriority() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; priority: Priority }) => tasksApi.setPriority(v.id, v.priority),
    onMutate: (v) => editTask(client, v.id, () => ({ priority: v.priority })),
    onError: (_e, _v, kept) => rollBack(client, kept),
  });
}

export function useAddDependency() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; blockerId: string }) => tasksApi.addDependency(v.id, v.blockerId),
    onSuccess: () => invalidateTasks(client),
  });
}

export function useRemoveDependency() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; blockerId: string }) =>
      tasksApi.removeDependency(v.id, v.blockerId),
    onMutate: (v) =>
      editTask(client, v.id, (t) => ({ dependsOn: t.dependsOn.filter((d) => d !== v.blockerId) })),
    onError: (_e, _v, kept) => rollBack(client, kept),
  });
}

function invalidateGroups(client: QueryClient) {
  return client.invalidateQueries({ queryKey: queryKeys.taskGroupsRoot() });
}

export function useCreateTaskGroup() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { projectId: string; name: string }) =>
      taskGroupsApi.create(v.projectId, v.name),
    onSuccess: () => invalidateGroups(client),
  });
}

export function useRenameTaskGroup() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; name: string }) => taskGroupsApi.rename(v.id, v.name),
    meta: saveMeta("task-group-name", (v: { id: string }) => v.id),
    onSuccess: () => invalidateGroups(client),
    onError: () => invalidateGroups(client),
  });
}

export function useDeleteTaskGroup() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => taskGroupsApi.delete(id),
    onSuccess: () => Promise.all([invalidateGroups(client), invalidateTasks(client)]),
  });
}

type Checklist = ChecklistEntry[];
type Undo = { undo: (items: Checklist) => Checklist };

function checklistOf(client: QueryClient, taskId: string): Checklist {
  return (
    client.getQueryData<TaskModel[]>(queryKeys.allTasks())?.find((t) => t.id === taskId)
      ?.checklist ?? []
  );
}

// A checklist change is undone by itself, not by putting back the list it saw: the changes of
// one checklist run one after another but are all shown at once, so a kept list would also
// drop (or bring back) the changes made around the failed one.
async function editChecklist(
  client: QueryClient,
  taskId: string,
  edit: (items: Checklist) => Checklist,
  undoOf: (before: Checklist) => (items: Checklist) => Checklist,
): Promise<Undo> {
  await client.cancelQueries({ queryKey: queryKeys.allTasks() });
  const undo = undoOf(checklistOf(client, taskId));
  client.setQueryData<TaskModel[]>(queryKeys.allTasks(), (tasks) =>
    (tasks ?? []).map((t) => (t.id === taskId ? { ...t, checklist: edit(t.checklist) } : t)),
  );
  return { undo };
}

function undoChecklist(client: QueryClient, taskId: string, kept: Undo | undefined) {
  if (!kept) return;
  client.setQueryData<TaskModel[]>(queryKeys.allTasks(), (tasks) =>
    tasks?.map((t) => (t.id === taskId ? { ...t, checklist: kept.undo(t.checklist) } : t)),
  );
}

const setItem = (itemId: string, patch: Partial<ChecklistEntry>) => (items: Checklist) =>
  items.map((i) => (i.id === itemId ? { ...i, ...patch } : i));

// All five share one scope per task, so the query client runs them one after
// another in the order they were started.
export function useChecklistMutations(taskId: string) {
  const client = useQueryClient();
  const scope = { id: `checklist:${taskId}` };
  const settled = () => invalidateTasks(client);
  const rollback = (_e: unknown, _v: unknown, kept: Undo | undefined) =>
    undoChecklist(client, taskId, kept);
  const previous = (before: Checklist, itemId: string) => {
    const index = before.findIndex((i) => i.id === itemId);
    return { index, item: index < 0 ? undefined : before[index] };
  };

  const add = useMutation({
    scope,
    mutationFn: (text: string) => tasksApi.addChecklistItem(taskId, text),
    onSuccess: (item) => {
      client.setQueryData<TaskModel[]>(queryKeys.allTasks(), (tasks) =>
        tasks?.map((t) =>
          t.id === taskId ? { ...t, checklist: [...t.checklist, toChecklistEntry(item)] } : t,
        ),
      );
    },
    onSettled: settled,
  });
  const rename = useMutation({
    scope,
    meta: saveMeta("checklist-item", (v: { itemId: string }) => v.itemId),
    mutationFn: (v: { itemId: string; text: string }) =>
      tasksApi.renameChecklistItem(taskId, v.itemId, v.text),
    onMutate: (v) =>
      editChecklist(client, taskId, setItem(v.itemId, { text: v.text }), (before) => {
        const { item } = previous(before, v.itemId);
        return item ? setItem(v.itemId, { text: item.text }) : (items) => items;
      }),
    onError: rollback,
    onSettled: settled,
  });
  const setDone = useMutation({
    scope,
    mutationFn: (v: { itemId: string; done: boolean }) =>
      tasksApi.setChecklistItemDone(taskId, v.itemId, v.done),
    onMutate: (v) =>
      editChecklist(client, taskId, setItem(v.itemId, { done: v.done }), (before) => {
        const { item } = previous(before, v.itemId);
        return item ? setItem(v.itemId, { done: item.done }) : (items) => items;
      }),
    onError: rollback,
    onSettled: settled,
  });
  const remove = useMutation({
    scope,
    mutationFn: (v: { itemId: string }) => tasksApi.deleteChecklistItem(taskId, v.itemId),
    onMutate: (v) =>
      editChecklist(
        client,
        taskId,
        (items) => items.filter((i) => i.id !== v.itemId),
        (before) => {
          const { index, item } = previous(before, v.itemId);
          return (items) => {
            if (!item || items.some((i) => i.id === item.id)) return items;
            const back = [...items];
            back.splice(Math.min(index, back.length), 0, item);
            return back;
          };
        },
      ),
    onError: rollback,
    onSettled: settled,
  });
  const move = useMutation({
    scope,
    mutationFn: (v: { itemId: string; toIndex: number }) =>
      tasksApi.moveChecklistItem(taskId, v.itemId, v.toIndex),
    onMutate: (v) =>
      editChecklist(
        client,
        taskId,
        (items) => moveChecklistEntry(items, v.itemId, v.toIndex),
        (before) => {
          const { index } = previous(before, v.itemId);
          return (items) => (index < 0 ? items : moveChecklistEntry(items, v.itemId, index));
        },
      ),
    onError: rollback,
    onSettled: settled,
  });
  return { add, rename, setDone, remove, move };
}
