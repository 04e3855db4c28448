import { registerRichTextNode, registerSlashAction } from "../editor";
import { attachmentsApi } from "./api";
import { attachmentEmbed } from "./AttachmentEmbedView";

export function registerAttachments(): void {
  registerRichTextNode(attachmentEmbed);
  registerSlashAction("file", async (projectId) => {
    const attachment = await attachmentsApi.pickAndUpload(projectId);
    if (!attachment) return null;
    return {
      node: "attachmentEmbed",
      attrs: {
        attachmentId: attachment.id,
        projectId,
        filename: attachment.filename,
        mimeType: attachment.mimeType,
      },
    };
  });
}
