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
  onContentChange(content: Record<string, unknown>): void;
  onAddChild(type: string, position?: number): void;
  onDelete(): void;
  onSetReminder(): void;
  onMove(newParentId: string | null, position: number): void;
}
