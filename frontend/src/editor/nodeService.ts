import { CreateNodeRequest, nodesService } from "../frame/bridge";
import { toNode, toNodeDefinition, type NodeDefinitionModel, type NodeModel } from "./model";

// The node commands as the editor calls them; answers come back as the editor's models.

export interface NewNode {
  type: string;
  parentId?: string | null;
  contextId: string;
  contextType: string;
  content?: Record<string, unknown>;
  position: number;
}

export const nodeService = {
  getTree: (contextId: string, contextType: string): Promise<NodeModel[]> =>
    nodesService.getNodeTree(contextId, contextType).then((list) => (list ?? []).map(toNode)),
  getDefinitions: (): Promise<NodeDefinitionModel[]> =>
    nodesService.getNodeDefinitions().then((list) => (list ?? []).map(toNodeDefinition)),
  // Content always goes along, so the core's default content never applies on this path.
  create: (request: NewNode): Promise<NodeModel> =>
    nodesService
      .createNode(
        CreateNodeRequest.fromWire({
          type: request.type,
          parentId: request.parentId ?? "",
          contextId: request.contextId,
          contextType: request.contextType,
          content: request.content ?? {},
          position: request.position,
        }),
      )
      .then(toNode),
  createAfter: (
    contextId: string,
    contextType: string,
    afterId: string,
    nodeType: string,
  ): Promise<NodeModel> =>
    nodesService.createNodeAfter(contextId, contextType, afterId, nodeType).then(toNode),
  updateContent: (
    contextId: string,
    contextType: string,
    id: string,
    content: Record<string, unknown> | null,
  ): Promise<void> => nodesService.updateNodeContent(contextId, contextType, id, content),
  move: (
    contextId: string,
    contextType: string,
    id: string,
    newParentId: string | null | undefined,
    position: number,
  ): Promise<void> =>
    nodesService.moveNode(contextId, contextType, id, newParentId ?? "", position),
  delete: (contextId: string, contextType: string, id: string): Promise<void> =>
    nodesService.deleteNode(contextId, contextType, id),
  ensureContext: (contextId: string, contextType: string, projectId: string): Promise<void> =>
    nodesService.ensureNodeContext(contextId, contextType, projectId),
};
