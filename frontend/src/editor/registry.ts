import type { ComponentType } from "react";
import type { BlockRegistration } from "./blockRegistry";
import type { BlockProps } from "./blockProps";
import { ChecklistBlock } from "./blocks/ChecklistBlock";
import { ContextBlock } from "./blocks/ContextBlock";
import { HeadingBlock } from "./blocks/HeadingBlock";
import { RadioButtonBlock } from "./blocks/RadioButtonBlock";
import { TextBlock } from "./blocks/TextBlock";
import { BLOCK_CONTEXTS, contextBlockTypes } from "./model";
import { RichTextBlock } from "./richtext/RichTextBlock";

const entry = (type: string, component: ComponentType<BlockProps>): BlockRegistration => [
  type,
  component as ComponentType<never>,
];

/** Node type -> the component that draws it, in the order the boot registers them. */
export const editorBlockComponents: readonly BlockRegistration[] = [
  entry("urn:qd:node:text", TextBlock),
  entry("urn:qd:node:heading", HeadingBlock),
  entry("urn:qd:node:checklist", ChecklistBlock),
  entry("urn:qd:node:radiobutton", RadioButtonBlock),
  ...BLOCK_CONTEXTS.flatMap((context) => [
    entry(contextBlockTypes[context].block, ContextBlock),
    entry(contextBlockTypes[context].contentGroup, RichTextBlock),
  ]),
];
