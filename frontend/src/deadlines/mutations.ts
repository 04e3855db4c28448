import { useMutation, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { queryKeys } from "../frame/bridge";
import { useNavigation } from "../frame/navigation";
import { deadlinesApi, remindersApi } from "./api";
import type { Deadline } from "./model";

// The changes the deadlines and reminders screens make. Each call carries the project id so that
// both the project's list and the list of all deadlines are read again.

function refetchDeadlines(client: QueryClient, projectId: string) {
  void client.invalidateQueries({ queryKey: queryKeys.deadlines(projectId) });
  void client.invalidateQueries({ queryKey: queryKeys.allDeadlines() });
}

export interface DeadlineEdit {
  id: string;
  name: string;
  date: string;
  description: string;
  projectId: string;
}

export function useUpdateDeadline() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: DeadlineEdit) =>
      deadlinesApi.update(v.id, v.name.trim(), v.date, v.description),
    onSuccess: (written) => refetchDeadlines(client, written.projectId),
  });
}

/** Puts the answer's `done` into both cached lists, leaving every other field as it is. */
export function patchDeadlineDone(client: QueryClient, projectId: string, answer: Deadline) {
  const patch = (list: Deadline[] | undefined) =>
    list?.map((d) => (d.id === answer.id ? { ...d, done: answer.done } : d));
  client.setQueryData<Deadline[]>(queryKeys.deadlines(projectId), patch);
  client.setQueryData<Deadline[]>(queryKeys.allDeadlines(), patch);
}

export function useSetDeadlineDone() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: { id: string; done: boolean; projectId: string }) =>
      deadlinesApi.setDone(v.id, v.done),
    onSuccess: (answer, v) => patchDeadlineDone(client, v.projectId, answer),
    onError: (_error, v) => refetchDeadlines(client, v.projectId),
  });
}

export function useDeleteDeadline() {
  const client = useQueryClient();
  const forgetItem = useNavigation((s) => s.forgetItem);
  return useMutation({
    mutationFn: (v: { id: string; projectId: string }) => deadlinesApi.delete(v.id),
    onSuccess: (_answer, v) => {
      refetchDeadlines(client, v.projectId);
      forgetItem(v.id);
    },
  });
}

function useReminderChange<V>(run: (v: V) => Promise<unknown>, after?: (v: V) => void) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: run,
    onSuccess: (_answer, v) => {
      void client.invalidateQueries({ queryKey: queryKeys.remindersRoot() });
      after?.(v);
    },
  });
}

export interface ReminderEdit {
  id: string;
  message: string;
  triggerAt: string;
}

export function useUpdateReminder() {
  return useReminderChange((v: ReminderEdit) => remindersApi.update(v.id, v.message, v.triggerAt));
}

export function useDismissReminder() {
  return useReminderChange((id: string) => remindersApi.dismiss(id));
}

export function useUndismissReminder() {
  return useReminderChange((id: string) => remindersApi.undismiss(id));
}

export function useDeleteReminder() {
  const forgetItem = useNavigation((s) => s.forgetItem);
  return useReminderChange((id: string) => remindersApi.delete(id), forgetItem);
}
