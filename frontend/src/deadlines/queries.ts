import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { queryKeys, settingsService } from "../frame/bridge";
import { loadedOf, type ReadFailure, type ReadLike } from "../frame/shared/LoadFailure";
import { SECTION_LIST_FRESH_MS } from "../frame/main/frameQueries";
import { DEFAULT_DUE_WINDOWS, dueWindowsQueryOptions } from "../settings/dueWindows";
import { deadlinesApi, remindersApi } from "./api";
import type { ContextType, Deadline, DueWindows, Reminder } from "./model";

export { DEFAULT_DUE_WINDOWS };

// --- read states -------------------------------------------------------------------------------

type QueryLike = ReadLike;

export interface ReadState {
  failed: boolean;
  pending: boolean;
  /** Why it failed and how to ask again; only a failed read has one. */
  failure?: ReadFailure;
}

export function hasData(result: QueryLike): boolean {
  return result.data !== undefined;
}

export function isReadFailed(result: QueryLike): boolean {
  return (result.isError === true || result.status === "error") && !hasData(result);
}

export function readState(result: QueryLike): ReadState {
  const loaded = loadedOf(result);
  if (loaded.state === "failed") return { failed: true, pending: false, failure: loaded };
  return { failed: false, pending: loaded.state === "loading" };
}

export type CombinedRead<T> =
  ({ status: "failed" } & ReadFailure) | { status: "loading" } | { status: "ready"; value: T };

const UNKNOWN_FAILURE: ReadFailure = { reason: "", retrying: false, retry: () => {} };

export function combineReads<T>(states: readonly ReadState[], make: () => T): CombinedRead<T> {
  const failed = states.filter((s) => s.failed);
  if (failed.length > 0) {
    const failures = failed.map((s) => s.failure ?? UNKNOWN_FAILURE);
    return {
      status: "failed",
      reason: failures[0].reason,
      retrying: failures.some((f) => f.retrying),
      retry: () => failures.forEach((f) => f.retry()),
    };
  }
  if (states.some((s) => s.pending)) return { status: "loading" };
  return { status: "ready", value: make() };
}

// --- deadlines ---------------------------------------------------------------------------------

export function useProjectDeadlines(projectId: string) {
  return useQuery({
    queryKey: queryKeys.deadlines(projectId),
    queryFn: () => deadlinesApi.listByProject(projectId),
    enabled: projectId !== "",
    // Every change made here refreshes the list; opening the screen again soon after asks nothing.
    staleTime: SECTION_LIST_FRESH_MS,
  });
}

export function allDeadlinesQueryOptions() {
  return { queryKey: queryKeys.allDeadlines(), queryFn: () => deadlinesApi.listAll() };
}

export function useAllDeadlines() {
  return useQuery(allDeadlinesQueryOptions());
}

export interface NewDeadline {
  projectId: string;
  name: string;
  date: string;
  description: string;
}

export function useCreateDeadline() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: NewDeadline) => deadlinesApi.create(v.projectId, v.name, v.date, v.description),
    onSuccess: (created: Deadline) => {
      void client.invalidateQueries({ queryKey: queryKeys.deadlines(created.projectId) });
      void client.invalidateQueries({ queryKey: queryKeys.allDeadlines() });
    },
  });
}

export function deadlineReferencesKey(deadlineId: string) {
  return ["deadline-references", deadlineId] as const;
}

export function useDeadlineReferences(deadlineId: string) {
  return useQuery({
    queryKey: deadlineReferencesKey(deadlineId),
    queryFn: () => deadlinesApi.findReferences(deadlineId),
  });
}

// --- reminders ---------------------------------------------------------------------------------

/** One reminder; a reminder that cannot be read (deleted, or no id) reads as null. */
export function useReminder(id: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.reminder(id ?? ""),
    queryFn: (): Promise<Reminder | null> =>
      id ? remindersApi.getById(id).catch(() => null) : Promise.resolve(null),
  });
}

export function useAllReminders() {
  return useQuery({ queryKey: queryKeys.allReminders(), queryFn: () => remindersApi.listAll() });
}

export interface NewReminder {
  projectId: string | null;
  nodeId: string;
  contextId: string;
  contextType: ContextType | string | null;
  message: string;
  triggerAt: string;
}

export function useCreateReminder() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: NewReminder) =>
      remindersApi.create(
        v.projectId,
        v.nodeId,
        v.contextId,
        v.contextType,
        v.message,
        v.triggerAt,
      ),
    onSuccess: () => void client.invalidateQueries({ queryKey: queryKeys.remindersRoot() }),
  });
}

// --- due windows -------------------------------------------------------------------------------

export interface DueWindowsRead {
  /** The core's windows, or the defaults while they have not arrived. */
  windows: DueWindows;
  /** The core's windows; undefined until they arrive. Screens show no window before that. */
  known: DueWindows | undefined;
  loaded: boolean;
  failed: boolean;
  read: ReadState;
}

export function useDueWindows(): DueWindowsRead {
  const result = useQuery(dueWindowsQueryOptions());
  return {
    windows: result.data ?? DEFAULT_DUE_WINDOWS,
    known: result.data,
    loaded: result.data !== undefined,
    failed: result.isError,
    read: readState(result),
  };
}

/** Saves the windows, then shows them everywhere; a refusal reaches the caller. */
export async function storeDueWindows(client: QueryClient, windows: DueWindows): Promise<void> {
  await settingsService.saveDueWindows(windows.reminderDays, windows.deadlineDays);
  client.setQueryData(queryKeys.dueWindows(), windows);
}
