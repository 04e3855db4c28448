// The block editor and the rich-text editor, for every screen that shows written content.

export { NodeTree, type NodeTreeProps } from "./NodeTree";
export { AddBlockButton } from "./AddBlockButton";
export { OwnerBlocks } from "./OwnerBlocks";
export { NodeContextMenu } from "./NodeContextMenu";
export { BlockBoundary, READ_ONLY_NOTICE } from "./BlockBoundary";
export type { BlockProps } from "./blockProps";
export {
  useNodeTree,
  useNodeDefinitions,
  useCreateNode,
  useUpdateNodeContent,
  useDeleteNode,
  useMoveNode,
  useBlockCreator,
  invalidateContextList,
  contextListKeys,
} from "./queries";
export { nodeService, type NewNode } from "./nodeService";
export {
  toNode,
  toNodeDefinition,
  contextBlockTypes,
  isBlockType,
  isContentGroupType,
  type NodeModel,
  type NodeDefinitionModel,
  type ContextType,
} from "./model";
export { deletedNodeIds } from "./deletedNodes";
export { usePendingFocus } from "./pendingFocus";
export { editorBlockComponents } from "./registry";
export { RichTextBlock } from "./richtext/RichTextBlock";
export { BubbleToolbar } from "./richtext/BubbleToolbar";
export {
  toTipTap,
  fromTipTap,
  RTT_TO_TIPTAP,
  TIPTAP_TO_RTT,
  type RttNode,
  type EditorDocument,
} from "./richtext/tipTapTransformer";
export { withSaveNow, isSaveNow, SAVE_NOW_META } from "./richtext/saveNow";
export { TypingSaver, TYPING_PAUSE_MS, TYPING_SAVE_EVERY_MS } from "./richtext/typingSave";
export { richTextExtensions, editorExtensions, registerRichTextNode } from "./richtext/extensions";
export { TextBlock } from "./blocks/TextBlock";
export { HeadingBlock } from "./blocks/HeadingBlock";
export { ChecklistBlock } from "./blocks/ChecklistBlock";
export { RadioButtonBlock } from "./blocks/RadioButtonBlock";
export { ContextBlock } from "./blocks/ContextBlock";
export { addToCache } from "./slash/cache";
export {
  registerMentionEffect,
  registerSlashAction,
  registerSlashForm,
  registerSlashList,
  type MentionInsert,
  type SlashFormProps,
  type SlashListSource,
} from "./slash/sources";
export { holdsLiveNode, StaticDocument } from "./richtext/StaticDocument";
export { useNearViewport } from "./richtext/nearViewport";
