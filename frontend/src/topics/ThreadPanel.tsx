import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { EditorContent } from "@tiptap/react";
import { MessageSquare, Send, Trash2 } from "lucide-react";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { BubbleToolbar, type EditorDocument } from "../editor";
import { useSaveTracker } from "../frame/data";
import { HEADER_HEIGHT, railWidth, useRailExpanded } from "../frame/main/geometry";
import { joinClasses } from "../frame/shared/classes";
import { SidePanel } from "../frame/shared/SidePanel";
import { LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import { firstFocusable, focusAfterRemoval } from "../frame/shared/focusAfterRemoval";
import { useFocusTrap } from "../frame/shared/focusTrap";
import { useTitleRegain } from "../frame/shared/titleFocus";
import { MessageList } from "./MessageList";
import type { Thread } from "./model";
import {
  useAddMessage,
  useDeleteMessage,
  useDeleteThread,
  useMessages,
  useRenameThread,
} from "./queries";
import { topicEditorExtensions } from "./richText";
import { useStickToEnd } from "./stickToEnd";
import { useOpenedEditor } from "./useOpenedEditor";
import { EditorSlashMenu, useSlashTracker } from "../editor/slash/EditorSlashMenu";

export const OVERLAY_WIDTH = { initial: 420, min: 320, max: 720 } as const;

/**
 * A side panel over the content area, with a scrim beside it that closes it. It is modal: the
 * keyboard stays in it, Escape closes it, and the focus goes back to what opened it.
 */
export function OverlayPanel({
  label,
  icon,
  title,
  actions,
  onClose,
  children,
  footer,
  defaultWidth = OVERLAY_WIDTH.initial,
  minWidth = OVERLAY_WIDTH.min,
  maxWidth = OVERLAY_WIDTH.max,
  returnFocus,
}: {
  label: string;
  icon?: ReactNode;
  title: ReactNode;
  actions?: ReactNode;
  onClose: () => void;
  children?: ReactNode;
  footer?: ReactNode;
  defaultWidth?: number;
  minWidth?: number;
  maxWidth?: number;
  /** Where the focus goes on closing when what opened the panel is no longer there. */
  returnFocus?: () => HTMLElement | null | undefined;
}) {
  const [width, setWidth] = useState(defaultWidth);
  const left = railWidth(useRailExpanded());
  const trap = useFocusTrap(onClose, returnFocus);
  return createPortal(
    <div
      ref={trap.ref}
      role="dialog"
      aria-modal="true"
      aria-label={label}
      onKeyDown={trap.onKeyDown}
      className="fixed bottom-0 right-0 z-50 flex"
      style={{ left, top: HEADER_HEIGHT }}
      data-testid="overlay-panel"
    >
      <div className="min-w-0 flex-1 bg-scrim/40" data-testid="overlay-scrim" onClick={onClose} />
      <SidePanel
        icon={icon}
        title={title}
        actions={actions}
        onClose={onClose}
        footer={footer}
        width={width}
        minWidth={minWidth}
        maxWidth={maxWidth}
        onWidth={setWidth}
        surface="raised"
      >
        {children}
      </SidePanel>
    </div>,
    document.body,
  );
}

/** The open thread: its messages oldest first, and the composer at its foot. */
export function ThreadPanel({
  thread,
  projectId,
  onClose,
  onDeleted,
  returnFocus,
}: {
  thread: Thread;
  projectId: string;
  onClose: () => void;
  onDeleted: () => void;
  returnFocus?: () => HTMLElement | null | undefined;
}) {
  const [editing, setEditing] = useState(false);
  const shown = useTitleRegain<HTMLButtonElement>(editing);
  const [typed, setTyped] = useState(thread.name);
  const marker = useSaveTracker();
  const rename = useRenameThread();
  const remove = useDeleteThread();
  const messagesRead = useMessages(thread.id);
  const messages = messagesRead.data ?? [];
  const loaded = loadedOf(messagesRead);
  const deleteMessage = useDeleteMessage();
  const list = useRef<HTMLDivElement>(null);
  const { mutate: deleteMessageNow } = deleteMessage;
  // The focus moves on to the next message, or to the composer after the last one.
  const removeMessage = useCallback(
    (id: string) => {
      const removed = list.current?.querySelector(`[data-message="${CSS.escape(id)}"]`) ?? null;
      const next = removed?.nextElementSibling;
      deleteMessageNow(
        { id, threadId: thread.id },
        {
          onSuccess: () =>
            focusAfterRemoval(removed, () => [
              firstFocusable(next?.isConnected ? next : null),
              composer.current?.querySelector<HTMLElement>('[contenteditable="true"]'),
            ]),
        },
      );
    },
    [deleteMessageNow, thread.id],
  );
  const composer = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const pinToEnd = useStickToEnd(list, content, messagesRead.data?.length);

  useEffect(() => {
    if (!editing) setTyped(thread.name);
  }, [editing, thread.name]);

  const commit = (byKey = false) => {
    if (byKey) shown.byKey();
    marker.saved();
    setEditing(false);
    const name = typed.trim();
    if (name !== "" && name !== thread.name) {
      rename.mutate({ id: thread.id, topicId: thread.topicId, name });
    } else {
      setTyped(thread.name);
    }
  };

  const shownName = thread.name === "" ? "Thread" : thread.name;
  const title = editing ? (
    <input
      autoFocus
      dir="auto"
      aria-label="Thread name"
      value={typed}
      className="w-full bg-transparent text-sm font-semibold focus:outline-none"
      onChange={(event) => {
        setTyped(event.target.value);
        marker.changed();
      }}
      onBlur={() => commit()}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          commit(true);
        }
      }}
    />
  ) : (
    // The heading does not clip: the name's button cuts a long name short itself, so that its
    // focus ring, drawn outside it, stays whole.
    <h2
      className="flex cursor-text text-sm font-semibold"
      onClick={() => setEditing(true)}
      data-testid="thread-title"
    >
      <button
        ref={shown.ref}
        type="button"
        dir="auto"
        className="min-w-0 max-w-full cursor-text truncate rounded text-start"
      >
        {shownName}
      </button>
    </h2>
  );

  return (
    <OverlayPanel
      label={shownName}
      returnFocus={returnFocus}
      icon={<MessageSquare aria-hidden />}
      title={title}
      onClose={onClose}
      actions={
        <button
          type="button"
          title="Delete thread"
          aria-label="Delete thread"
          className="shrink-0 rounded p-1 text-neutral-400 hover:bg-neutral-800 hover:text-red-400"
          onClick={() =>
            remove.mutate({ id: thread.id, topicId: thread.topicId }, { onSuccess: onDeleted })
          }
        >
          <Trash2 className="h-4 w-4" />
        </button>
      }
      footer={
        <div ref={composer} className="contents">
          <MessageComposer
            threadId={thread.id}
            topicId={thread.topicId}
            projectId={projectId}
            onSent={pinToEnd}
          />
        </div>
      }
    >
      <div ref={list} className="h-full overflow-y-auto px-4 py-3" data-testid="message-list">
        <div ref={content}>
          {loaded.state === "failed" ? (
            <LoadedFailure loaded={loaded} title="Couldn't load the messages" />
          ) : loaded.state === "loading" ? null : messages.length === 0 ? (
            <p className="py-6 text-center text-sm italic text-neutral-500">No messages yet</p>
          ) : (
            <MessageList messages={messages} onDelete={removeMessage} />
          )}
        </div>
      </div>
    </OverlayPanel>
  );
}

interface DocNode {
  type?: string;
  content?: unknown[];
}

/** Whether a document has anything to send: a node with content, or a code block. */
export function hasMessage(document: { content?: readonly DocNode[] }): boolean {
  return (document.content ?? []).some(
    (node) => node.type === "codeBlock" || (Array.isArray(node.content) && node.content.length > 0),
  );
}

// A reply typed and not sent waits here, by thread, while the program runs: closing the panel or
// opening another thread does not throw it away. The editor's own document is kept as it is.
const unsentReplies = new Map<string, ProseMirrorNode>();

const EMPTY_REPLY = { type: "doc", content: [{ type: "paragraph" }] };

export function MessageComposer({
  threadId,
  topicId,
  projectId = "",
  onSent,
}: {
  threadId: string;
  topicId: string;
  projectId?: string;
  onSent: () => void;
}) {
  const add = useAddMessage();
  const [focused, setFocused] = useState(false);
  const sendRef = useRef(() => {});
  const slash = useSlashTracker();
  const [unsent] = useState(() => unsentReplies.get(threadId)?.toJSON() ?? EMPTY_REPLY);
  const editor = useOpenedEditor({
    extensions: topicEditorExtensions("Write a message\u2026 (/ for commands)"),
    document: unsent as EditorDocument,
    editable: true,
    className: "text-sm focus:outline-none min-h-16 max-h-40 overflow-y-auto",
    label: "New message",
    onBlur: () => setFocused(false),
    onTransaction: (transaction) => {
      if (transaction.docChanged) unsentReplies.set(threadId, transaction.doc);
      if (editor) slash.track(editor, transaction);
    },
    onKeyDown: (event) => {
      if (slash.live.spot) return slash.keyDown(event);
      if (event.key !== "Enter" || event.shiftKey) return false;
      if (editor?.isActive("todoItem")) return false;
      event.preventDefault();
      sendRef.current();
      return true;
    },
  });

  useEffect(() => {
    if (!editor) return;
    const onFocus = () => setFocused(true);
    editor.on("focus", onFocus);
    return () => void editor.off("focus", onFocus);
  }, [editor]);

  // An opened thread is there to be written in: the caret waits in the composer.
  useEffect(() => {
    if (editor && !editor.isDestroyed) editor.commands.focus("end");
  }, [editor]);

  // A second Enter or click before the first send has been answered sends nothing.
  const sending = useRef(false);
  sendRef.current = () => {
    if (!editor || editor.isDestroyed || sending.current) return;
    const document = editor.getJSON();
    if (!hasMessage(document as { content?: DocNode[] })) return;
    sending.current = true;
    add.mutate(
      { threadId, body: JSON.stringify(document) },
      {
        onSettled: () => {
          sending.current = false;
        },
        onSuccess: () => {
          if (!editor.isDestroyed) editor.commands.clearContent();
          unsentReplies.delete(threadId);
          onSent();
        },
      },
    );
  };

  return (
    <div className="shrink-0 border-t border-neutral-700 bg-neutral-900 px-3 py-3">
      <div
        className={joinClasses(
          "rounded-md border bg-neutral-800 px-3 py-2",
          focused ? "border-edge" : "border-neutral-700",
        )}
        data-testid="message-composer"
      >
        <BubbleToolbar editor={editor} />
        <EditorContent editor={editor} className="rich-text" />
        <EditorSlashMenu
          editor={editor}
          tracker={slash}
          projectId={projectId || null}
          context={[
            { type: "thread", id: threadId },
            { type: "topic", id: topicId },
          ]}
          reminder={{ nodeId: topicId, contextId: topicId, contextType: "topic" }}
          layers={{ layer: 60, panel: 61 }}
        />
      </div>
      <div className="mt-2 flex items-center gap-2">
        <p className="min-w-0 flex-1 text-2xs text-neutral-500">
          Enter to write · Shift+Enter for new line · / for commands
        </p>
        <button
          type="button"
          disabled={add.isPending}
          onClick={() => sendRef.current()}
          className="flex shrink-0 items-center gap-1.5 rounded-md bg-primary px-3 py-1.5 text-xs font-medium text-primary-foreground disabled:opacity-50"
        >
          <Send aria-hidden className="h-3.5 w-3.5" />
          Write
        </button>
      </div>
    </div>
  );
}
