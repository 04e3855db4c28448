import { render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { Editor } from "@tiptap/core";
import { createQueryClient } from "../../frame/data";
import { registerBlockComponents } from "../blockRegistry";
import { NodeTree } from "../NodeTree";
import { useNodeDefinitions, useNodeTree } from "../queries";
import { editorBlockComponents } from "../registry";

export interface TreeScreenProps {
  contextId: string;
  contextType: string;
  projectId: string | null;
}

/** What an owner's screen does with its tree: read it and the node types, and draw it. */
export function TreeScreen({ contextId, contextType, projectId }: TreeScreenProps) {
  const tree = useNodeTree(contextId, contextType);
  const definitions = useNodeDefinitions();
  return (
    <NodeTree
      nodes={tree.data ?? []}
      definitions={definitions.data ?? []}
      contextId={contextId}
      contextType={contextType}
      projectId={projectId}
    />
  );
}

/** A client like the page's (save tracking included) without the retry, so refusals show at once. */
export function treeClient(): QueryClient {
  const client = createQueryClient();
  client.setDefaultOptions({
    queries: { retry: false, staleTime: 30_000, refetchOnWindowFocus: false },
    mutations: { retry: 0 },
  });
  return client;
}

export function renderTree(props: TreeScreenProps, client: QueryClient = treeClient()) {
  registerBlockComponents(editorBlockComponents);
  const view = render(
    <QueryClientProvider client={client}>
      <TreeScreen {...props} />
    </QueryClientProvider>,
  );
  return { ...view, client };
}

/** The editor drawn for a content group, by the group's id. */
export function editorOf(groupId: string): Editor | undefined {
  const dom = document.querySelector(`[data-node-id="${groupId}"] .ProseMirror`);
  return (dom as (Element & { editor?: Editor }) | null)?.editor;
}
