import { useEffect, useRef, useState } from "react";
import { EditorContent, useEditor, type JSONContent } from "@tiptap/react";
import { useSaveTracker } from "../../frame/data";
import type { BlockProps } from "../blockProps";
import { starterKit } from "../richtext/extensions";
import { Placeholder } from "../richtext/placeholder";
import { TypingSaver } from "../richtext/typingSave";

const extensions = [starterKit, Placeholder.configure({ text: "Write something…" })];

/** A block of plain editor text, kept as the editor's own document under `body`. */
export function TextBlock({ node, isEditing, onToggleEdit, onContentChange }: BlockProps) {
  const body = node.content.body as JSONContent | undefined;
  const marker = useSaveTracker();
  const latest = useRef({ isEditing, onToggleEdit, onContentChange });
  latest.current = { isEditing, onToggleEdit, onContentChange };
  const [initial] = useState(() => body);
  const dirty = useRef(false);
  const save = useRef(() => {});
  const [typing] = useState(() => new TypingSaver(() => save.current()));

  const editor = useEditor({
    extensions,
    content: initial ?? null,
    editable: false,
    immediatelyRender: true,
    shouldRerenderOnTransaction: false,
    // Not the editor's update event: it also fires when the block only turns editable.
    onTransaction: ({ transaction }) => {
      if (!transaction.docChanged) return;
      dirty.current = true;
      marker.changed();
      typing.typed();
    },
    onBlur: () => {
      const { isEditing: editing, onToggleEdit: leave } = latest.current;
      if (!editing) return;
      if (dirty.current) save.current();
      leave();
    },
  });
  save.current = () => {
    typing.settled();
    if (!editor || editor.isDestroyed) return;
    dirty.current = false;
    marker.saved();
    void latest.current.onContentChange({ body: editor.getJSON() });
  };
  useEffect(() => {
    typing.start();
    return () => typing.stop();
  }, [typing]);

  useEffect(() => {
    if (!editor || editor.isDestroyed) return;
    editor.setEditable(isEditing);
    if (isEditing) editor.commands.focus("end");
  }, [editor, isEditing]);

  if (!body && !isEditing) {
    return (
      <p className="cursor-text text-sm italic text-neutral-500" onClick={onToggleEdit}>
        Click to write…
      </p>
    );
  }
  return (
    <div onClick={() => !isEditing && onToggleEdit()}>
      <EditorContent editor={editor} className="rich-text text-sm" />
    </div>
  );
}
