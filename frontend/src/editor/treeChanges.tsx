import { createContext, useContext, useMemo, type ReactNode } from "react";
import { useCreateNode, useDeleteNode, useMoveNode, useUpdateNodeContent } from "./queries";

/** The changes a node of a tree makes to it. */
export interface TreeChanges {
  update: ReturnType<typeof useUpdateNodeContent>["mutateAsync"];
  create: ReturnType<typeof useCreateNode>["mutate"];
  remove: ReturnType<typeof useDeleteNode>["mutate"];
  move: ReturnType<typeof useMoveNode>["mutate"];
}

const Changes = createContext<TreeChanges | null>(null);

/**
 * One set of changes for all the nodes of a context's tree. Each node asks for its own change
 * only when one is made, and no node reads how a change goes; an observer of each change for
 * every node of a long page would be held for nothing.
 */
export function TreeChangesProvider({
  contextId,
  contextType,
  children,
}: {
  contextId: string;
  contextType: string;
  children: ReactNode;
}) {
  const { mutateAsync: update } = useUpdateNodeContent(contextId, contextType);
  const { mutate: create } = useCreateNode(contextId, contextType);
  const { mutate: remove } = useDeleteNode(contextId, contextType);
  const { mutate: move } = useMoveNode(contextId, contextType);
  const changes = useMemo(() => ({ update, create, remove, move }), [update, create, remove, move]);
  return <Changes.Provider value={changes}>{children}</Changes.Provider>;
}

/** The changes of the tree the node is drawn in. */
export function useTreeChanges(): TreeChanges {
  const changes = useContext(Changes);
  if (!changes) throw new Error("a node is drawn outside its tree");
  return changes;
}
