import { registerRichTextNode } from "../editor";
import { linkChip, linkPreviewMention } from "./nodes";

export function registerLinkPreviews(): void {
  registerRichTextNode(linkPreviewMention);
  registerRichTextNode(linkChip);
}
