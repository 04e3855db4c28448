export { attachmentsApi } from "./api";
export { isImageMimeType, formatFileSize, filesSummary, type AttachmentModel } from "./model";
