// The "Attachments" service object: every operation the front end has on a project's attached
// files, over the frame's attachment commands. The front end never adds or removes references
// itself; the core keeps them in step with saved content.

import { attachmentsService, type Attachment, type AttachmentReference } from "../frame/bridge";

export const attachmentsApi = {
  upload: (projectId: string, filename: string, mimeType: string, data: number[]) =>
    attachmentsService.uploadAttachment(projectId, filename, mimeType, data),
  /** Null when the user cancelled the file chooser. */
  pickAndUpload: (projectId: string): Promise<Attachment | null> =>
    attachmentsService.pickAndUploadAttachment(projectId),
  dataUrl: (id: string, projectId: string): Promise<string> =>
    attachmentsService.getAttachmentDataUrl(id, projectId),
  path: (id: string, projectId: string): Promise<string> =>
    attachmentsService.getAttachmentPath(id, projectId),
  /** Opens the attachment's own file in the desktop's program for it. */
  open: (id: string, projectId: string): Promise<void> =>
    attachmentsService.openAttachment(id, projectId),
  delete: (id: string, projectId: string): Promise<void> =>
    attachmentsService.deleteAttachment(id, projectId),
  listByProject: (projectId: string): Promise<Attachment[]> =>
    attachmentsService.listAttachments(projectId),
  addReference: (attachmentId: string, contextType: string, contextId: string): Promise<void> =>
    attachmentsService.addAttachmentReference(attachmentId, contextType, contextId),
  removeReference: (
    attachmentId: string,
    contextType: string,
    contextId: string,
  ): Promise<number> =>
    attachmentsService.removeAttachmentReference(attachmentId, contextType, contextId),
  referenceCount: (attachmentId: string): Promise<number> =>
    attachmentsService.countAttachmentReferences(attachmentId),
  listReferences: (attachmentId: string): Promise<AttachmentReference[]> =>
    attachmentsService.listAttachmentReferences(attachmentId),
};
