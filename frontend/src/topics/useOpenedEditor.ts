import { useLayoutEffect, useRef, useState } from "react";
import { useEditor, type Editor } from "@tiptap/react";
import type { AnyExtension } from "@tiptap/core";
import { EditorState, type Transaction } from "@tiptap/pm/state";
import type { EditorDocument } from "../editor";

export interface OpenedEditorOptions {
  extensions: AnyExtension[];
  document: EditorDocument;
  editable: boolean;
  className: string;
  /** The editor's accessible name: it is a text field to assistive technology. */
  label: string;
  onTransaction?: (transaction: Transaction) => void;
  onBlur?: (event: FocusEvent) => void;
  /** True when the key was handled and the editor must not act on it. */
  onKeyDown?: (event: KeyboardEvent) => boolean;
}

/**
 * An editor that opens with `document` once its view is in the page: the editor's React binding
 * redraws the whole document when it attaches its node views, so an editor made with its text
 * would draw it twice. Opening is a fresh state, not an edit.
 */
export function useOpenedEditor(options: OpenedEditorOptions): Editor | null {
  const latest = useRef(options);
  latest.current = options;
  // Made once: the editor keeps the set and the look it was made with.
  const [fixed] = useState(() => ({
    extensions: options.extensions,
    editorProps: {
      attributes: {
        class: options.className,
        "aria-label": options.label,
        "aria-multiline": "true",
        ...(options.editable ? {} : { "aria-readonly": "true" }),
      },
      handleKeyDown: (_view: unknown, event: KeyboardEvent) =>
        latest.current.onKeyDown?.(event) ?? false,
    },
  }));
  const editor = useEditor({
    extensions: fixed.extensions,
    content: null,
    editable: options.editable,
    autofocus: false,
    immediatelyRender: true,
    shouldRerenderOnTransaction: false,
    editorProps: fixed.editorProps,
    onTransaction: ({ transaction }) => latest.current.onTransaction?.(transaction),
    onBlur: ({ event }) => latest.current.onBlur?.(event),
  });
  const opened = useRef<Editor | null>(null);
  useLayoutEffect(() => {
    if (!editor || editor.isDestroyed || opened.current === editor) return;
    opened.current = editor;
    const doc = editor.schema.nodeFromJSON(latest.current.document);
    editor.view.updateState(EditorState.create({ doc, plugins: editor.state.plugins }));
  }, [editor]);
  return editor;
}
