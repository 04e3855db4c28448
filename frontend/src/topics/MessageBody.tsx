import { useRef, useState } from "react";
import type { AnyExtension } from "@tiptap/core";
import { EditorContent } from "@tiptap/react";
import { openMessage, topicEditorExtensions } from "./richText";
import { useOpenedEditor } from "./useOpenedEditor";
import { StaticDocument, useNearViewport, type EditorDocument } from "../editor";

export const UNSHOWN_MESSAGE_NOTICE =
  "Shown as plain text: this message holds content this version cannot show.";

// One set for every message drawn without its editor.
let staticExtensions: AnyExtension[] | null = null;

/**
 * One message's body, read-only; taken once, when first shown. Far from the visible part of the
 * thread it is drawn from its document without an editor, which takes its place as it comes near.
 */
export function MessageBody({ body }: { body: string }) {
  const [opened] = useState(() => openMessage(body));
  const holder = useRef<HTMLDivElement>(null);
  const near = useNearViewport(holder);
  return (
    <div ref={holder} className="min-w-0 text-sm text-neutral-200" data-testid="message-body">
      {near ? (
        <MessageEditor document={opened.document} />
      ) : (
        <div className="rich-text">
          <StaticDocument
            extensions={(staticExtensions ??= topicEditorExtensions())}
            document={opened.document}
            className="text-sm focus:outline-none"
          />
        </div>
      )}
      {!opened.shown && (
        <p role="note" className="mt-0.5 text-2xs text-amber-400">
          {UNSHOWN_MESSAGE_NOTICE}
        </p>
      )}
    </div>
  );
}

function MessageEditor({ document }: { document: EditorDocument }) {
  const editor = useOpenedEditor({
    extensions: topicEditorExtensions(),
    document,
    editable: false,
    className: "text-sm focus:outline-none",
  });
  return <EditorContent editor={editor} className="rich-text" />;
}
