import { useEffect, useRef, useState } from "react";
import { EditorContent, useEditor, type JSONContent } from "@tiptap/react";
import { useSaveTracker } from "../../frame/data";
import type { BlockProps } from "../blockProps";
import { starterKit } from "../richtext/extensions";
import { Placeholder } from "../richtext/placeholder";

const extensions = [starterKit, Placeholder.configure({ text: "Write something…" })];

/** A block of plain editor text, kept as the editor's own document under `body`. */
export function TextBlock({ node, isEditing, onToggleEdit, onContentChange }: BlockProps) {
  const body = node.content.body as JSONContent | undefined;
  const marker = useSaveTracker();
  const latest = useRef({ isEditing, onToggleEdit, onContentChange });
  latest.current = { isEditing, onToggleEdit, onContentChange };
  const [initial] = useState(() => body);

  const editor = useEditor({
    extensions,
    content: initial ?? null,
    editable: false,
    immediatelyRender: true,
    shouldRerenderOnTransaction: false,
    onUpdate: () => marker.changed(),
    onBlur: ({ editor: current }) => {
      const { isEditing: editing, onToggleEdit: leave, onContentChange: change } = latest.current;
      if (!editing) return;
      marker.saved();
      change({ body: current.getJSON() });
      leave();
    },
  });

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
