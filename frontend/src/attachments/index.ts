export { attachmentsApi } from "./api";
export { isImageMimeType, formatFileSize, filesSummary, type AttachmentModel } from "./model";
export { attachmentEmbed, AttachmentEmbedView, useAttachmentDataUrl } from "./AttachmentEmbedView";
