// The block editor's pieces the page view uses. Until the editor is in the tree this stands in
// for it: the node tree is read, and no blocks are drawn or made.
import { useQuery } from "@tanstack/react-query";
import type { ComponentType } from "react";
import { nodesService, queryKeys } from "../frame/bridge";
import type { TreeNode } from "./outline";

export function useNodeTree(contextId: string, contextType: string) {
  return useQuery({
    queryKey: queryKeys.nodes(contextId),
    queryFn: async (): Promise<TreeNode[]> =>
      (await nodesService.getNodeTree(contextId, contextType)) as unknown as TreeNode[],
    enabled: contextId !== "",
  });
}

export function useNodeDefinitions() {
  return useQuery({
    queryKey: queryKeys.nodeDefinitions(),
    queryFn: () => nodesService.getNodeDefinitions(),
    staleTime: Infinity,
  });
}

export function useBlockCreator(_contextId: string, _contextType: string) {
  return { create: async (_afterId?: string): Promise<void> => undefined };
}

export const NodeTree: ComponentType<{
  nodes: readonly TreeNode[];
  projectId: string;
  contextId: string;
  contextType: string;
  definitions: readonly unknown[];
}> = () => null;
