// The node tree of one context and its four changes. Every change of one context runs in one
// queue, so the core receives them in the order they were made: two blocks left one after the
// other are both written, the later after the earlier, and a delete comes after the saves made
// before it.

import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { queryKeys, saveMeta } from "../frame/data";
import { deletedNodeIds } from "./deletedNodes";
import {
  appendNode,
  canInsertAfter,
  contextBlockTypes,
  insertRootAfter,
  moveRoot,
  type RootMove,
  removeNode,
  shareNodes,
  replaceContent,
  subtreeIds,
  type NodeModel,
} from "./model";
import { nodeService } from "./nodeService";
import { usePendingFocus } from "./pendingFocus";
import { blockSuccessors } from "./blockSuccessors";
import { focusAfterRemoval } from "../frame/shared/focusAfterRemoval";

export function useNodeTree(contextId: string, contextType: string) {
  return useQuery({
    queryKey: queryKeys.nodes(contextId),
    queryFn: () => nodeService.getTree(contextId, contextType),
    structuralSharing: (previous: unknown, next: unknown) =>
      shareNodes(previous, next as NodeModel[]),
    enabled: contextId !== "",
  });
}

export function useNodeDefinitions() {
  return useQuery({
    queryKey: queryKeys.nodeDefinitions(),
    queryFn: () => nodeService.getDefinitions(),
    staleTime: Infinity,
  });
}

/** The lists whose entries carry their owner's node tree, by context type. */
export const contextListKeys: Readonly<Record<string, readonly string[] | null>> = {
  wiki: ["wiki"],
  meeting: ["meetings"],
  topic: ["topics"],
  project: ["projects"],
  task: null,
  standup: null,
};

export function invalidateContextList(client: QueryClient, contextType: string): Promise<void> {
  const key = contextListKeys[contextType];
  return key ? client.invalidateQueries({ queryKey: key }) : Promise.resolve();
}

function invalidateTree(client: QueryClient, contextId: string): Promise<void> {
  return client.invalidateQueries({ queryKey: queryKeys.nodes(contextId) });
}

function editTree(
  client: QueryClient,
  contextId: string,
  edit: (tree: NodeModel[]) => NodeModel[],
): void {
  client.setQueryData<NodeModel[]>(queryKeys.nodes(contextId), (tree) =>
    tree === undefined ? tree : edit(tree),
  );
}

/**
 * Puts a change the core has already made into the cached tree. A fetch of the tree still under
 * way may have been answered before the change (a save's refetch racing a new block): it is
 * dropped first, or its older tree would land over the change and take it away again.
 */
async function editTreeAfterChange(
  client: QueryClient,
  contextId: string,
  edit: (tree: NodeModel[]) => NodeModel[],
): Promise<void> {
  await client.cancelQueries({ queryKey: queryKeys.nodes(contextId) });
  editTree(client, contextId, edit);
}

/** The queue of one context's node changes. */
function contextScope(contextId: string) {
  return { id: `nodes:${contextId}` };
}

export interface CreateNodeVariables {
  type: string;
  parentId: string | null;
  position?: number;
}

export function useCreateNode(contextId: string, contextType: string) {
  const client = useQueryClient();
  return useMutation({
    scope: contextScope(contextId),
    mutationFn: (v: CreateNodeVariables) =>
      nodeService.create({
        type: v.type,
        parentId: v.parentId,
        contextId,
        contextType,
        position: v.position ?? -1,
      }),
    onSuccess: async (created) => {
      void invalidateContextList(client, contextType);
      await editTreeAfterChange(client, contextId, (tree) => appendNode(tree, created));
    },
    onError: () => invalidateTree(client, contextId),
  });
}

export interface UpdateContentVariables {
  id: string;
  content: Record<string, unknown>;
  /**
   * A save made while the person is still typing: the cache already holds what it writes, so
   * the lists are not read again after it (each read draws the page anew, which a
   * typing hand feels); the next save that is not quiet, or `useRefreshContext`, reads them.
   */
  quiet?: boolean;
}

type KeptTree = { previous: NodeModel[] | undefined };

export function useUpdateNodeContent(contextId: string, contextType: string) {
  const client = useQueryClient();
  return useMutation({
    scope: contextScope(contextId),
    meta: saveMeta("node-content", (v: UpdateContentVariables) => v.id),
    mutationFn: async (v: UpdateContentVariables) => {
      // A save queued behind the delete of its node has nothing left to write.
      if (deletedNodeIds.has(v.id)) return;
      await nodeService.updateContent(contextId, contextType, v.id, v.content);
    },
    onMutate: async (v): Promise<KeptTree> => {
      const key = queryKeys.nodes(contextId);
      // A fetch begun before the change must not overwrite it when it lands.
      await client.cancelQueries({ queryKey: key });
      const previous = client.getQueryData<NodeModel[]>(key);
      editTree(client, contextId, (tree) => replaceContent(tree, v.id, v.content));
      return { previous };
    },
    // The cached tree already holds what the core took: reading the whole tree again for one
    // block's text would make every save cost as much as the page is long.
    onSuccess: (_r, v) => (v.quiet ? undefined : invalidateContextList(client, contextType)),
    onError: (_error, _v, kept) => {
      if (kept?.previous !== undefined)
        client.setQueryData(queryKeys.nodes(contextId), kept.previous);
      return invalidateTree(client, contextId);
    },
  });
}

/** Reads a context's lists again, as a save that is not quiet does after it. */
export function useRefreshContext(contextType: string): () => void {
  const client = useQueryClient();
  return useCallback(() => {
    void invalidateContextList(client, contextType);
  }, [client, contextType]);
}

export function useDeleteNode(contextId: string, contextType: string) {
  const client = useQueryClient();
  return useMutation({
    scope: contextScope(contextId),
    mutationFn: (v: { id: string }) => nodeService.delete(contextId, contextType, v.id),
    // Read before the block leaves: its neighbours are found by where it stands on the page.
    onMutate: (v) => blockSuccessors(v.id),
    onSuccess: async (_r, v, successors) => {
      const tree = client.getQueryData<NodeModel[]>(queryKeys.nodes(contextId)) ?? [];
      for (const id of subtreeIds(tree, v.id)) deletedNodeIds.add(id);
      await editTreeAfterChange(client, contextId, (cached) => removeNode(cached, v.id));
      focusAfterRemoval(successors.removed, successors.candidates);
    },
    onError: () => invalidateTree(client, contextId),
  });
}

export interface MoveNodeVariables {
  id: string;
  newParentId: string | null;
  position: number;
}

/** Whether the cached tree shows every root where its move puts it. */
function showsRootMoves(client: QueryClient, contextId: string, moves: readonly RootMove[]) {
  const tree = client.getQueryData<NodeModel[]>(queryKeys.nodes(contextId)) ?? [];
  return moves.every((move) => {
    const node = tree.find((n) => n.id === move.id);
    return node !== undefined && node.parentId === null && node.position === move.position;
  });
}

/** Whether a root shares its position with another, so that only the core's order tells them apart. */
function sharesPosition(client: QueryClient, contextId: string, moves: readonly RootMove[]) {
  const tree = client.getQueryData<NodeModel[]>(queryKeys.nodes(contextId)) ?? [];
  return moves.some((move) =>
    tree.some((n) => n.id !== move.id && n.parentId === null && n.position === move.position),
  );
}

type KeptMove = KeptTree & { shown: boolean };

// Roots moved among the roots show their new places at once, as the core will put them. Waiting
// for the tree to be read again would leave it to a read that a save made meanwhile cancels (a
// block typed in just before the drag): the block would spring back to where it was.
function rootMoveHandlers(client: QueryClient, contextId: string, contextType: string) {
  return {
    async onMutate(moves: readonly RootMove[]): Promise<KeptMove> {
      const key = queryKeys.nodes(contextId);
      if (moves.length === 0) return { previous: undefined, shown: false };
      await client.cancelQueries({ queryKey: key });
      const previous = client.getQueryData<NodeModel[]>(key);
      editTree(client, contextId, (tree) =>
        moves.reduce((at, move) => moveRoot(at, move.id, move.position), tree),
      );
      return { previous, shown: showsRootMoves(client, contextId, moves) };
    },
    async onSuccess(moves: readonly RootMove[], kept: KeptMove) {
      // A move into another parent, a read that landed over the moved roots before the core had
      // them, or a position shared with another root is read again now that the core holds it.
      const reread =
        !kept.shown ||
        !showsRootMoves(client, contextId, moves) ||
        sharesPosition(client, contextId, moves);
      await Promise.all([
        invalidateContextList(client, contextType),
        reread ? invalidateTree(client, contextId) : undefined,
      ]);
    },
    onError(kept: KeptMove | undefined) {
      if (kept?.previous !== undefined)
        client.setQueryData(queryKeys.nodes(contextId), kept.previous);
      return invalidateTree(client, contextId);
    },
  };
}

const rootMovesOf = (v: MoveNodeVariables): RootMove[] =>
  v.newParentId === null ? [{ id: v.id, position: v.position }] : [];

export function useMoveNode(contextId: string, contextType: string) {
  const client = useQueryClient();
  const handlers = rootMoveHandlers(client, contextId, contextType);
  return useMutation({
    scope: contextScope(contextId),
    mutationFn: (v: MoveNodeVariables) =>
      nodeService.move(contextId, contextType, v.id, v.newParentId, v.position),
    onMutate: (v) => handlers.onMutate(rootMovesOf(v)),
    onSuccess: (_r, v, kept) => handlers.onSuccess(rootMovesOf(v), kept),
    onError: (_error, _v, kept) => handlers.onError(kept),
  });
}

/** Roots given new positions together (a drop that renumbers what it passed over), in turn. */
export function useMoveRoots(contextId: string, contextType: string) {
  const client = useQueryClient();
  const handlers = rootMoveHandlers(client, contextId, contextType);
  return useMutation({
    scope: contextScope(contextId),
    mutationFn: async (moves: readonly RootMove[]) => {
      for (const move of moves)
        await nodeService.move(contextId, contextType, move.id, null, move.position);
    },
    onMutate: (moves) => handlers.onMutate(moves),
    onSuccess: (_r, moves, kept) => handlers.onSuccess(moves, kept),
    onError: (_error, _moves, kept) => handlers.onError(kept),
  });
}

/**
 * Adds one block with its empty content group, after the root block `afterId` or last, and hands
 * the focus to the new group's editor. The two creations run one after the other; when the group
 * cannot be made the block stays without one and the promise rejects.
 */
export function useBlockCreator(contextId: string, contextType: string) {
  const client = useQueryClient();
  const setPendingFocus = usePendingFocus((s) => s.setPendingFocus);
  const create = useCallback(
    async (afterId?: string): Promise<NodeModel> => {
      const types = contextBlockTypes[contextType];
      if (!types) throw new Error(`no blocks in context ${contextType}`);
      const block = afterId
        ? await nodeService.createAfter(contextId, contextType, afterId, types.block)
        : await nodeService.create({
            type: types.block,
            parentId: null,
            contextId,
            contextType,
            position: -1,
          });
      const created = await nodeService.create({
        type: types.contentGroup,
        parentId: block.id,
        contextId,
        contextType,
        position: 0,
      });
      const group: NodeModel = { ...created, children: [] };
      const entry: NodeModel = { ...block, children: [group] };
      let followed = true;
      await editTreeAfterChange(client, contextId, (tree) => {
        followed = !afterId || canInsertAfter(tree, afterId);
        return insertRootAfter(tree, afterId ?? null, entry);
      });
      if (!followed) void invalidateTree(client, contextId);
      void invalidateContextList(client, contextType);
      setPendingFocus(group.id);
      return group;
    },
    [client, contextId, contextType, setPendingFocus],
  );
  return { create };
}
