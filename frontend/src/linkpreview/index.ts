export { linkChip, linkPreviewMention } from "./nodes";
