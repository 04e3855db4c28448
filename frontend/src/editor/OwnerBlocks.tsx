import { useEffect, type ReactNode } from "react";
import { LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import { AddBlockButton } from "./AddBlockButton";
import { NodeTree } from "./NodeTree";
import type { NodeModel } from "./model";
import { usePendingFocus } from "./pendingFocus";
import { useBlockCreator, useNodeDefinitions, useNodeTree } from "./queries";

/**
 * Puts the caret in the written content of a record the user has just made, once its blocks are
 * read: in the last block's text, or in a first block made for it when there is none, so what is
 * typed next is never lost on a page without an editor.
 */
function useFocusWhenNew(contextId: string, contextType: string, nodes: NodeModel[] | undefined) {
  const pending = usePendingFocus((s) => s.pendingOwnerId === contextId);
  const { create } = useBlockCreator(contextId, contextType);
  useEffect(() => {
    if (!pending || nodes === undefined) return;
    const focus = usePendingFocus.getState();
    focus.clearPendingOwner();
    const group = nodes.at(-1)?.children[0];
    if (group) focus.setPendingFocus(group.id);
    else create().catch((error: unknown) => console.error("adding a block failed:", error));
  }, [pending, nodes, create]);
}

/**
 * A record's written content: its blocks, then the button that adds one at their end. Until the
 * blocks are read it shows `loading` (nothing by default); a failed read says why.
 */
export function OwnerBlocks({
  contextId,
  contextType,
  projectId,
  addLabel,
  addIcon,
  addClassName,
  loading = null,
}: {
  contextId: string;
  contextType: string;
  projectId: string | null;
  addLabel?: string;
  addIcon?: boolean;
  addClassName?: string;
  loading?: ReactNode;
}) {
  const tree = useNodeTree(contextId, contextType);
  const definitions = useNodeDefinitions();
  useFocusWhenNew(contextId, contextType, tree.data);
  const loaded = loadedOf(tree);
  // A tree that could not be read is not an empty one: no block is offered to be added to it.
  if (loaded.state === "failed")
    return <LoadedFailure loaded={loaded} title="Couldn't load the content" />;
  if (tree.isPending) return loading;
  const nodes = tree.data ?? [];
  return (
    <>
      {nodes.length > 0 && (
        <NodeTree
          nodes={nodes}
          projectId={projectId}
          contextId={contextId}
          contextType={contextType}
          definitions={definitions.data ?? []}
        />
      )}
      <AddBlockButton
        contextId={contextId}
        contextType={contextType}
        label={addLabel}
        withIcon={addIcon}
        className={addClassName}
      />
    </>
  );
}
