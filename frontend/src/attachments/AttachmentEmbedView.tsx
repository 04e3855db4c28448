import { useCallback, useEffect, useState, type MouseEvent } from "react";
import { NodeViewWrapper, ReactNodeViewRenderer, type ReactNodeViewProps } from "@tiptap/react";
import { attachmentEmbed as attachmentEmbedNode } from "../editor/richtext/inlineNodes";
import { Detached } from "../editor/richtext/MentionChip";
import { errorText } from "../frame/data";
import { TransientLabel } from "../frame/shared/TransientLabel";
import { attachmentsApi } from "./api";
import { isImageMimeType } from "./model";

export const PAPERCLIP = "\u{1F4CE}";
export const FRAMED_PICTURE = "\u{1F5BC}";

export interface EmbedAttrs {
  attachmentId: string;
  projectId: string;
  filename: string;
  mimeType: string;
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");

export function embedAttrs(attrs: Record<string, unknown>): EmbedAttrs {
  return {
    attachmentId: text(attrs.attachmentId),
    projectId: text(attrs.projectId),
    filename: text(attrs.filename),
    mimeType: text(attrs.mimeType),
  };
}

/** The image's data URL once the core has answered; null until then and when it never does. */
export function useAttachmentDataUrl(attachmentId: string, projectId: string, image: boolean) {
  const [dataUrl, setDataUrl] = useState<string | null>(null);
  useEffect(() => {
    setDataUrl(null);
    if (!image || attachmentId === "" || projectId === "") return;
    let current = true;
    attachmentsApi.dataUrl(attachmentId, projectId).then(
      (url) => {
        if (current) setDataUrl(url);
      },
      // A picture that cannot be read keeps its placeholder.
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [attachmentId, projectId, image]);
  return dataUrl;
}

/** An attached image shows as itself; any other file as a pill that opens it. */
export function AttachmentEmbedView({ node }: Pick<ReactNodeViewProps, "node">) {
  const attrs = embedAttrs(node.attrs);
  const image = isImageMimeType(attrs.mimeType);
  const dataUrl = useAttachmentDataUrl(attrs.attachmentId, attrs.projectId, image);
  if (image) {
    return (
      <NodeViewWrapper as="span" className="inline-block align-bottom" data-attachment-embed="">
        {dataUrl ? (
          <img
            src={dataUrl}
            alt={attrs.filename}
            title={attrs.filename}
            className="attachment-image max-h-48 rounded"
            draggable={false}
          />
        ) : (
          <span className="attachment-pill">
            {FRAMED_PICTURE} {attrs.filename}
          </span>
        )}
      </NodeViewWrapper>
    );
  }
  return <AttachmentFilePill attrs={attrs} />;
}

function AttachmentFilePill({ attrs }: { attrs: EmbedAttrs }) {
  const [notice, setNotice] = useState<{ x: number; y: number; text: string } | null>(null);
  const closeNotice = useCallback(() => setNotice(null), []);
  const open = (event: MouseEvent) => {
    event.preventDefault();
    if (attrs.attachmentId === "" || attrs.projectId === "") return;
    const at = { x: event.clientX, y: event.clientY };
    attachmentsApi
      .open(attrs.attachmentId, attrs.projectId)
      .catch((reason: unknown) =>
        setNotice({ ...at, text: `Could not open ${attrs.filename}: ${errorText(reason)}` }),
      );
  };
  return (
    <NodeViewWrapper as="span" className="inline" data-attachment-embed="">
      <span
        className="attachment-pill cursor-pointer"
        title={`${attrs.filename} (${attrs.mimeType})`}
        onClick={open}
      >
        {PAPERCLIP} {attrs.filename}
      </span>
      {notice && (
        <Detached>
          <TransientLabel x={notice.x} y={notice.y} label={notice.text} onClose={closeNotice} />
        </Detached>
      )}
    </NodeViewWrapper>
  );
}

/** The attachment node of the rich-text editors, drawn by its live view. */
export const attachmentEmbed = attachmentEmbedNode.extend({
  addNodeView() {
    return ReactNodeViewRenderer(AttachmentEmbedView);
  },
});
