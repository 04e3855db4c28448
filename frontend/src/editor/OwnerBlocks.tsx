import type { ReactNode } from "react";
import { AddBlockButton } from "./AddBlockButton";
import { NodeTree } from "./NodeTree";
import { useNodeDefinitions, useNodeTree } from "./queries";

/**
 * A record's written content: its blocks, then the button that adds one at their end. Until the
 * blocks are read it shows `loading` (nothing by default).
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
