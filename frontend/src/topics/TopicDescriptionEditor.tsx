import { useEffect, useRef, useState } from "react";
import { EditorContent, type Editor } from "@tiptap/react";
import {
  BubbleToolbar,
  fromTipTap,
  isSaveNow,
  TypingSaver,
  type EditorDocument,
  type RttNode,
} from "../editor";
import { useSaveTracker } from "../frame/data";
import { useSaveTopicDescription } from "./queries";
import { openDescription, topicEditorExtensions } from "./richText";
import { useOpenedEditor } from "./useOpenedEditor";
import {
  EditorSlashMenu,
  focusMovedIntoMenu,
  useSlashTracker,
} from "../editor/slash/EditorSlashMenu";

export const UNSHOWN_DESCRIPTION_NOTICE =
  "This description holds content this version cannot show. It is kept as stored until you write here.";

interface Live {
  dirty: boolean;
  /** Counts the saves sent; only the newest one's refusal makes the text unsaved again. */
  sent: number;
  /** Set while a stored description that cannot be shown is untouched: nothing overwrites it. */
  keepStored: boolean;
  editor: Editor | null;
}

/**
 * The rich-text description of a topic; when changed, it saves after a pause in typing, on blur
 * and on leaving.
 */
export function TopicDescriptionEditor({
  topicId,
  projectId,
  nodes,
}: {
  topicId: string;
  projectId: string;
  nodes: unknown;
}) {
  const [opened] = useState(() => openDescription(nodes));
  const marker = useSaveTracker();
  const saveDescription = useSaveTopicDescription(topicId);
  const [focused, setFocused] = useState(false);
  const live = useRef<Live>({ dirty: false, sent: 0, keepStored: !opened.shown, editor: null });
  const [unshown, setUnshown] = useState(!opened.shown);

  const save = () => {
    typing.settled();
    const { editor, keepStored } = live.current;
    if (!editor || editor.isDestroyed || keepStored) return;
    let stored: RttNode[];
    try {
      stored = fromTipTap(editor.getJSON() as EditorDocument);
    } catch {
      return; // the text stays in the editor, unsaved
    }
    const current = live.current;
    current.dirty = false;
    const sent = (current.sent += 1);
    marker.saved();
    saveDescription.mutate(
      { id: topicId, projectId, nodes: stored },
      {
        // Still unsaved unless a later save carries it: the next pause or blur tries again.
        onError: () => {
          if (sent !== current.sent || !current.editor || current.editor.isDestroyed) return;
          current.dirty = true;
          marker.changed();
        },
      },
    );
  };
  const saveRef = useRef(save);
  saveRef.current = save;
  const [typing] = useState(() => new TypingSaver(() => saveRef.current()));
  const slash = useSlashTracker();

  const editor = useOpenedEditor({
    extensions: topicEditorExtensions("Type '/' for commands\u2026"),
    document: opened.document,
    editable: true,
    className: "text-sm focus:outline-none min-h-16",
    label: "Topic description",
    onTransaction: (transaction) => {
      if (transaction.docChanged) {
        live.current.dirty = true;
        if (live.current.keepStored) {
          live.current.keepStored = false;
          setUnshown(false);
        }
        marker.changed();
        typing.typed();
      }
      if (isSaveNow(transaction)) saveRef.current();
      if (live.current.editor) slash.track(live.current.editor, transaction);
    },
    onKeyDown: (event) => (slash.live.spot ? slash.keyDown(event) : false),
    onBlur: (event) => {
      setFocused(false);
      if (!focusMovedIntoMenu(event) && live.current.dirty) saveRef.current();
    },
  });
  live.current.editor = editor;

  useEffect(() => {
    if (!editor) return;
    const onFocus = () => setFocused(true);
    editor.on("focus", onFocus);
    return () => void editor.off("focus", onFocus);
  }, [editor]);

  useEffect(() => {
    const current = live.current;
    typing.start();
    return () => {
      if (current.dirty) saveRef.current();
      typing.stop();
    };
  }, [typing]);

  return (
    <div
      data-testid="topic-description"
      className={`rounded-md border bg-raised px-3 py-2 ${focused ? "border-neutral-600" : "border-neutral-700/60"}`}
    >
      <BubbleToolbar editor={editor} />
      <EditorContent editor={editor} className="rich-text" />
      <EditorSlashMenu
        editor={editor}
        tracker={slash}
        projectId={projectId || null}
        context={[{ type: "topic", id: topicId }]}
        reminder={{ nodeId: topicId, contextId: topicId, contextType: "topic" }}
      />
      {unshown && (
        <p role="note" className="mt-1 text-2xs text-amber-400">
          {UNSHOWN_DESCRIPTION_NOTICE}
        </p>
      )}
    </div>
  );
}
