import type { NodeDefinitionModel, NodeModel } from "./model";

/** What every block component receives from the tree. */
export interface BlockProps {
  node: NodeModel;
  projectId: string | null;
  contextType: string;
  definition: NodeDefinitionModel;
  isEditing: boolean;
  depth: number;
  onToggleEdit(): void;
  /** Saves the node's whole content; resolves to whether the core took it (it never rejects). */
  onContentChange(content: Record<string, unknown>): Promise<boolean>;
  onAddChild(type: string, position?: number): void;
  onDelete(): void;
  onSetReminder(): void;
  onMove(newParentId: string | null, position: number): void;
}
