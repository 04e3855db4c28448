import { getSchema, type AnyExtension } from "@tiptap/core";
import { madeOnFirstUse } from "../../frame/shared/firstUse";
import StarterKit from "@tiptap/starter-kit";
import TextAlign from "@tiptap/extension-text-align";
import Underline from "@tiptap/extension-underline";
import { Registry } from "../../frame/shared/registry";
import { todoItem, todoList } from "./checklist";
import { markdownFile } from "./markdownFile";
import { Placeholder } from "./placeholder";

const featureNodes = new Registry<AnyExtension>("The rich-text node");

/**
 * Adds a feature's mention or embed node (its view comes with it) to every rich-text editor, under
 * the node's own name. The order of adding is the order of the nodes in the schema.
 */
export function registerRichTextNode(extension: AnyExtension): void {
  featureNodes.add(extension.name, extension);
}

/** The mention and embed nodes every rich-text editor knows, in their fixed order. */
export function richTextExtensions(): readonly AnyExtension[] {
  return [...featureNodes.values(), markdownFile, todoList, todoItem];
}

// The starter kit's own set, without the pieces that would change what is stored (a link mark, a
// trailing paragraph) and with underline added on its own below.
// Paragraphs and headings take their direction from their own text, so a line in a right-to-left
// language reads and aligns as written.
export const starterKit = StarterKit.configure({
  paragraph: { HTMLAttributes: { dir: "auto" } },
  heading: { HTMLAttributes: { dir: "auto" } },
  link: false,
  underline: false,
  trailingNode: false,
  listKeymap: false,
});

export const PLACEHOLDER_TEXT = "Type '/' for commands\u2026";

export function editorExtensions(placeholder: string = PLACEHOLDER_TEXT): AnyExtension[] {
  return [
    starterKit,
    Placeholder.configure({ text: placeholder }),
    Underline,
    TextAlign.configure({
      types: ["heading", "paragraph"],
      alignments: ["left", "center", "right", "justify"],
    }),
    ...richTextExtensions(),
  ];
}

/** The extensions of every block editor; one set serves them all, made on first use. */
export const blockEditorExtensions = madeOnFirstUse((): readonly AnyExtension[] =>
  editorExtensions(),
);

/**
 * The schema of the block editors, made once, on the first document opened (not while the window
 * starts): documents are checked against it before opening.
 */
export const editorSchema = madeOnFirstUse(() => getSchema([...blockEditorExtensions()]));
