import { useCallback } from "react";
import {
  MutationObserver,
  useMutation,
  useQuery,
  useQueryClient,
  type QueryClient,
} from "@tanstack/react-query";
import type { RttNode } from "../editor";
import { queryKeys } from "../frame/bridge";
import { SECTION_LIST_FRESH_MS } from "../frame/main/frameQueries";
import { saveMeta } from "../frame/data";
import { useNavigation } from "../frame/navigation";
import { withRecord } from "../frame/shared/records";
import { threadsApi, topicsApi } from "./api";
import { toMessage, toThread, toTopic, type Message, type Thread, type Topic } from "./model";

const readTopics = (topics: readonly Topic[] | null | undefined): Topic[] =>
  (topics ?? []).map(toTopic);
const readThreads = (threads: readonly Thread[] | null | undefined): Thread[] =>
  (threads ?? []).map(toThread);
const readMessages = (messages: readonly Message[] | null | undefined): Message[] =>
  (messages ?? []).map(toMessage);

export function useTopics(projectId: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.topics(projectId ?? ""),
    queryFn: () => topicsApi.listByProject(projectId ?? ""),
    enabled: !!projectId,
    select: readTopics,
    // Every change made here refreshes the list; opening the screen again soon after asks nothing.
    staleTime: SECTION_LIST_FRESH_MS,
  });
}

/** One topic; a topic that cannot be read is null (a mention of it is then orphaned). */
export function useTopic(id: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.topic(id ?? ""),
    queryFn: (): Promise<Topic | null> =>
      id ? topicsApi.getByID(id).catch(() => null) : Promise.resolve(null),
  });
}

export function useThreads(topicId: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.threads(topicId ?? ""),
    queryFn: () => threadsApi.listByTopic(topicId ?? ""),
    enabled: !!topicId,
    select: readThreads,
  });
}

export function useMessages(threadId: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.messages(threadId ?? ""),
    queryFn: () => threadsApi.listMessages(threadId ?? ""),
    enabled: !!threadId,
    select: readMessages,
  });
}

const invalidate = (client: QueryClient, key: readonly unknown[]) =>
  void client.invalidateQueries({ queryKey: key });

function setTopics(
  client: QueryClient,
  projectId: string,
  change: (topics: Topic[]) => Topic[],
): void {
  client.setQueryData<Topic[]>(queryKeys.topics(projectId), (topics) =>
    topics === undefined ? topics : change(readTopics(topics)),
  );
}

/** What an optimistic change remembers: the list and the detail as they were, when cached. */
export interface KeptTopic {
  list: Topic[] | undefined;
  detail: Topic | null | undefined;
}

async function changeTopic(
  client: QueryClient,
  id: string,
  projectId: string,
  patch: Partial<Topic>,
): Promise<KeptTopic> {
  const listKey = queryKeys.topics(projectId);
  const detailKey = queryKeys.topic(id);
  await Promise.all([
    client.cancelQueries({ queryKey: listKey, exact: true }),
    client.cancelQueries({ queryKey: detailKey, exact: true }),
  ]);
  const list = client.getQueryData<Topic[]>(listKey);
  const detail = client.getQueryData<Topic | null>(detailKey);
  client.setQueryData<Topic[]>(
    listKey,
    readTopics(list).map((topic) => (topic.id === id ? { ...topic, ...patch } : topic)),
  );
  if (detail) client.setQueryData<Topic>(detailKey, { ...toTopic(detail), ...patch });
  return { list, detail };
}

function rollBack(client: QueryClient, id: string, projectId: string, kept?: KeptTopic): void {
  if (!kept) return;
  if (kept.list !== undefined) client.setQueryData(queryKeys.topics(projectId), kept.list);
  if (kept.detail !== undefined) client.setQueryData(queryKeys.topic(id), kept.detail);
}

export interface CreateTopic {
  name: string;
  description?: string;
}

export function useCreateTopic(projectId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: CreateTopic) => topicsApi.create(projectId, v.name, v.description ?? ""),
    onSuccess: (topic) => setTopics(client, projectId, (topics) => withRecord(topics, topic)),
    onError: () => invalidate(client, queryKeys.topics(projectId)),
  });
}

export interface UpdateTopic {
  id: string;
  name: string;
  description: string;
  projectId: string;
}

export function useUpdateTopic() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: UpdateTopic) => topicsApi.update(v.id, v.name, v.description),
    meta: saveMeta<UpdateTopic>("topic-name", (v) => v.id),
    onSuccess: (answer, v) => {
      setTopics(client, v.projectId, (topics) =>
        topics.map((topic) => (topic.id === v.id ? { ...topic, ...answer } : topic)),
      );
      client.setQueryData(queryKeys.topic(v.id), answer);
    },
    onError: (_error, v) => invalidate(client, queryKeys.topics(v.projectId)),
  });
}

export interface TopicRef {
  id: string;
  projectId: string;
}

/**
 * Deleting topics from their cards: one function for every card, each call its own deletion,
 * answering once the core has (a refusal rejects). A list of cards holds one of these rather
 * than a mutation per card.
 */
export function useDeleteTopic(): (v: TopicRef) => Promise<void> {
  const client = useQueryClient();
  const forgetItem = useNavigation((s) => s.forgetItem);
  return useCallback(
    (v: TopicRef) =>
      new MutationObserver(client, {
        mutationFn: (v: TopicRef) => topicsApi.delete(v.id),
        onSuccess: (_answer: void, v: TopicRef) => {
          setTopics(client, v.projectId, (topics) => topics.filter((topic) => topic.id !== v.id));
          forgetItem(v.id);
          // Its mentions turn orphaned at once, as a read of the topic would now answer.
          client.setQueryData(queryKeys.topic(v.id), null);
        },
        onError: (_error: unknown, v: TopicRef) =>
          invalidate(client, queryKeys.topics(v.projectId)),
      })
        .mutate(v)
        .then(() => undefined),
    [client, forgetItem],
  );
}

export interface TopicResolution extends TopicRef {
  resolution: string;
}

export function useCloseTopic() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: TopicResolution) => topicsApi.close(v.id, v.resolution),
    onMutate: (v) =>
      changeTopic(client, v.id, v.projectId, { state: "closed", resolution: v.resolution }),
    onError: (_error, v, kept) => rollBack(client, v.id, v.projectId, kept),
  });
}

export function useReopenTopic() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: TopicRef) => topicsApi.reopen(v.id),
    onMutate: (v) => changeTopic(client, v.id, v.projectId, { state: "open" }),
    onError: (_error, v, kept) => rollBack(client, v.id, v.projectId, kept),
  });
}

export function useSetTopicResolution() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: TopicResolution) => topicsApi.setResolution(v.id, v.resolution),
    meta: saveMeta<TopicResolution>("topic-resolution", (v) => v.id),
    onMutate: (v) => changeTopic(client, v.id, v.projectId, { resolution: v.resolution }),
    onError: (_error, v, kept) => rollBack(client, v.id, v.projectId, kept),
  });
}

export interface SaveTopicDescription extends TopicRef {
  nodes: RttNode[];
}

/** Saves of one topic's description run one after another, so the newest text is written last. */
export function useSaveTopicDescription(topicId: string) {
  const client = useQueryClient();
  return useMutation({
    scope: { id: `topic-description:${topicId}` },
    mutationFn: (v: SaveTopicDescription) => topicsApi.saveDescriptionNodes(v.id, v.nodes),
    meta: saveMeta<SaveTopicDescription>("topic-description", (v) => v.id),
    onSuccess: (_answer, v) => {
      invalidate(client, queryKeys.topic(v.id));
      invalidate(client, queryKeys.topics(v.projectId));
    },
  });
}

export interface CreateThread {
  topicId: string;
  name: string;
}

export function useCreateThread() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: CreateThread) => threadsApi.create(v.topicId, v.name),
    onSuccess: (_thread, v) => invalidate(client, queryKeys.threads(v.topicId)),
  });
}

export interface RenameThread {
  id: string;
  topicId: string;
  name: string;
}

export function useRenameThread() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: RenameThread) => threadsApi.rename(v.id, v.name),
    meta: saveMeta<RenameThread>("thread-name", (v) => v.id),
    onSuccess: (_answer, v) =>
      client.setQueryData<Thread[]>(queryKeys.threads(v.topicId), (threads) =>
        threads === undefined
          ? threads
          : readThreads(threads).map((t) => (t.id === v.id ? { ...t, name: v.name } : t)),
      ),
    onError: (_error, v) => invalidate(client, queryKeys.threads(v.topicId)),
  });
}

export interface DeleteThread {
  id: string;
  topicId: string;
}

export function useDeleteThread() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: DeleteThread) => threadsApi.delete(v.id),
    onSuccess: (_answer, v) => invalidate(client, queryKeys.threads(v.topicId)),
  });
}

export interface AddMessage {
  threadId: string;
  body: string;
  author?: string;
}

export function useAddMessage() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: AddMessage) => threadsApi.addMessage(v.threadId, v.body, v.author ?? ""),
    onSuccess: (_message, v) => invalidate(client, queryKeys.messages(v.threadId)),
  });
}

export interface DeleteMessage {
  id: string;
  threadId: string;
}

export function useDeleteMessage() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: DeleteMessage) => threadsApi.deleteMessage(v.id),
    onSuccess: (_answer, v) => invalidate(client, queryKeys.messages(v.threadId)),
  });
}
