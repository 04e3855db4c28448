import { useState } from "react";
import { EditorContent } from "@tiptap/react";
import { openMessage, topicEditorExtensions } from "./richText";
import { useOpenedEditor } from "./useOpenedEditor";

export const UNSHOWN_MESSAGE_NOTICE =
  "Shown as plain text: this message holds content this version cannot show.";

/** One message's body, read-only; taken once, when first shown. */
export function MessageBody({ body }: { body: string }) {
  const [opened] = useState(() => openMessage(body));
  const editor = useOpenedEditor({
    extensions: topicEditorExtensions(),
    document: opened.document,
    editable: false,
    className: "text-sm focus:outline-none",
  });
  return (
    <div className="min-w-0 text-sm text-neutral-200" data-testid="message-body">
      <EditorContent editor={editor} className="rich-text" />
      {!opened.shown && (
        <p role="note" className="mt-0.5 text-2xs text-amber-400">
          {UNSHOWN_MESSAGE_NOTICE}
        </p>
      )}
    </div>
  );
}
