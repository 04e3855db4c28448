import { getSchema, type AnyExtension } from "@tiptap/core";
import { madeOnFirstUse } from "../../frame/shared/firstUse";
import StarterKit from "@tiptap/starter-kit";
import TextAlign from "@tiptap/extension-text-align";
import Underline from "@tiptap/extension-underline";
import { deadlineMention, reminderMention } from "../../deadlines";
import { taskMention } from "../../tasks/taskMention";
import { wikiMention } from "../../wiki/wikiMention";
import { linkChip, linkPreviewMention } from "../../linkpreview";
import { actorMention } from "../../people/actorMention";
import { meetingMention } from "../../meetings/meetingMention";
import { topicMention } from "../../topics/topicMention";
import { attachmentEmbed } from "../../attachments";
import { todoItem, todoList } from "./checklist";
import { markdownFile } from "./markdownFile";
import { Placeholder } from "./placeholder";

/** The mention and embed nodes every rich-text editor knows, in their fixed order. */
export const richTextExtensions: readonly AnyExtension[] = [
  meetingMention,
  actorMention,
  deadlineMention,
  reminderMention,
  linkPreviewMention,
  linkChip,
  wikiMention,
  taskMention,
  topicMention,
  attachmentEmbed,
  markdownFile,
  todoList,
  todoItem,
];

// The starter kit's own set, without the pieces that would change what is stored (a link mark, a
// trailing paragraph) and with underline added on its own below.
export const starterKit = StarterKit.configure({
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
    ...richTextExtensions,
  ];
}

/** The extensions of every block editor; one set serves them all. */
export const blockEditorExtensions: readonly AnyExtension[] = editorExtensions();

/**
 * The schema of the block editors, made once, on the first document opened (not while the window
 * starts): documents are checked against it before opening.
 */
export const editorSchema = madeOnFirstUse(() => getSchema([...blockEditorExtensions]));
