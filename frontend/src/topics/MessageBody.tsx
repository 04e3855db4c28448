import { useCallback, useLayoutEffect, useRef, useState } from "react";
import type { AnyExtension } from "@tiptap/core";
import { EditorContent } from "@tiptap/react";
import { openMessage, topicEditorExtensions } from "./richText";
import { useOpenedEditor } from "./useOpenedEditor";
import { madeOnFirstUse } from "../frame/shared/firstUse";
import { holdsLiveNode, StaticDocument, useNearViewport, type EditorDocument } from "../editor";

export const UNSHOWN_MESSAGE_NOTICE =
  "Shown as plain text: this message holds content this version cannot show.";

// One set for every message drawn without its editor.
const drawingExtensions = madeOnFirstUse((): readonly AnyExtension[] => topicEditorExtensions());

/**
 * One message's body, read-only; taken once, when first shown. It is drawn from its document
 * without an editor; one that holds a mention or an embed, whose views are live, takes an editor
 * in place of its drawing as it comes near the visible part of the thread.
 */
export function MessageBody({ body }: { body: string }) {
  const [opened] = useState(() => {
    const message = openMessage(body);
    return { ...message, live: holdsLiveNode(drawingExtensions(), message.document) };
  });
  if (!opened.live)
    return (
      <div className="min-w-0 text-sm text-neutral-200" data-testid="message-body">
        <MessageDrawing document={opened.document} />
        {!opened.shown && <UnshownNotice />}
      </div>
    );
  return <LiveMessageBody document={opened.document} shown={opened.shown} />;
}

function MessageDrawing({ document }: { document: EditorDocument }) {
  return (
    <div className="rich-text">
      <StaticDocument
        extensions={drawingExtensions()}
        document={document}
        className="text-sm focus:outline-none"
      />
    </div>
  );
}

function UnshownNotice() {
  return (
    <p role="note" className="mt-0.5 text-2xs text-amber-400">
      {UNSHOWN_MESSAGE_NOTICE}
    </p>
  );
}

function LiveMessageBody({ document, shown }: { document: EditorDocument; shown: boolean }) {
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
        <MessageEditor document={document} onOpened={release} />
      ) : (
        <MessageDrawing document={document} />
      )}
      {!shown && <UnshownNotice />}
    </div>
  );
}

function MessageEditor({ document, onOpened }: { document: EditorDocument; onOpened: () => void }) {
  const editor = useOpenedEditor({
    extensions: topicEditorExtensions(),
    document,
    editable: false,
    className: "text-sm focus:outline-none",
    label: "Message",
  });
  // After the editor's own opening, which puts the document in.
  useLayoutEffect(() => {
    if (editor) onOpened();
  }, [editor, onOpened]);
  return <EditorContent editor={editor} className="rich-text" />;
}
