// What the attachment views work out from an attachment record: whether it is an image and how
// its size reads.

import type { Attachment } from "../frame/bridge";

export type AttachmentModel = Attachment;

/** An attachment is shown as a picture when its media type is an image type. */
export const isImageMimeType = (mimeType: string | null | undefined): boolean =>
  typeof mimeType === "string" && mimeType.startsWith("image/");

const KIB = 1024;
const MIB = 1024 * 1024;

/** A byte count as the user reads it: bytes below 1 KB, then KB and MB with one decimal. */
export function formatFileSize(bytes: number): string {
  if (bytes < KIB) return `${bytes} B`;
  if (bytes < MIB) return `${(bytes / KIB).toFixed(1)} KB`;
  return `${(bytes / MIB).toFixed(1)} MB`;
}

/** The line above a project's files: how many there are and their size in all. */
export function filesSummary(attachments: readonly { size: number }[]): string {
  const count = attachments.length;
  const total = attachments.reduce((sum, attachment) => sum + attachment.size, 0);
  return `${count} file${count === 1 ? "" : "s"} \u00b7 ${formatFileSize(total)}`;
}
