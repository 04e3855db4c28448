import { useCallback, useLayoutEffect, useRef, useState } from "react";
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
  // The drawing's height, kept until the editor that takes its place has its document: many
  // messages swap in one commit, and each editor measures the page as it opens, when those after
  // it are still empty; a thread at its end would have its scroll offset cut by their heights.
  const [held, setHeld] = useState<number | null>(null);
  const near = useNearViewport(holder, false, (element) =>
    setHeld(element.getBoundingClientRect().height),
  );
  const release = useCallback(() => setHeld(null), []);
  return (
    <div
      ref={holder}
      className="min-w-0 text-sm text-neutral-200"
      style={held === null ? undefined : { minHeight: held }}
      data-testid="message-body"
    >
      {near ? (
        <MessageEditor document={opened.document} onOpened={release} />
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

function MessageEditor({ document, onOpened }: { document: EditorDocument; onOpened: () => void }) {
  const editor = useOpenedEditor({
    extensions: topicEditorExtensions(),
    document,
    editable: false,
    className: "text-sm focus:outline-none",
  });
  // After the editor's own opening, which puts the document in.
  useLayoutEffect(() => {
    if (editor) onOpened();
  }, [editor, onOpened]);
  return <EditorContent editor={editor} className="rich-text" />;
}
