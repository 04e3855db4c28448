import {
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MutableRefObject,
} from "react";
import { EditorContent, useEditor, type Editor } from "@tiptap/react";
import { EditorState } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";
import { Trash2 } from "lucide-react";
import { useSaveTracker } from "../../frame/data";
import { focusIsLost } from "../../frame/shared/focusAfterRemoval";
import { BlockMover } from "../blockMove";
import type { BlockProps } from "../blockProps";
import { deletedNodeIds } from "../deletedNodes";
import { usePendingFocus } from "../pendingFocus";
import {
  useBlockCreator,
  useDeleteNode,
  useRefreshContext,
  useUpdateNodeContent,
} from "../queries";
import { EditorSlashMenu, focusMovedIntoMenu, useSlashTracker } from "../slash/EditorSlashMenu";
import { useMentionEffects } from "../slash/sources";
import {
  BLOCK_TEXT,
  focusText,
  neighbourText,
  useBlockFocusTarget,
  type Where,
} from "./blockFocus";
import { blockKey, MENU_SHORTCUTS, MOVE_SHORTCUTS, type BlockKey } from "./blockKeys";
import { BubbleToolbar, TOOLBAR_SHORTCUT } from "./BubbleToolbar";
import { blockEditorExtensions, editorSchema } from "./extensions";
import { useAwayFromView, useNearViewport } from "./nearViewport";
import { isSaveNow } from "./saveNow";
import { StaticDocument } from "./StaticDocument";
import { TypingSaver } from "./typingSave";
import { fromTipTap, toTipTap, type EditorDocument, type RttNode } from "./tipTapTransformer";
import "./editor.css";

export interface OpenedDocument {
  document: EditorDocument;
  /** The stored `nodes` was there but not a list: it is shown empty and kept until edited. */
  malformed: boolean;
}

/**
 * The editor's document for a content group's stored content, checked against the editor's
 * schema. Throws when the content holds a node or mark the editor does not know.
 */
export function openDocument(content: Record<string, unknown>): OpenedDocument {
  const stored = content.nodes;
  const malformed = stored !== undefined && !Array.isArray(stored);
  const document = toTipTap(Array.isArray(stored) ? (stored as RttNode[]) : []);
  editorSchema().nodeFromJSON(document);
  return { document, malformed };
}

/**
 * How a person came into a block still drawn without its editor: by a click (where it was), or by
 * the keyboard (to the start, or to the end when coming back from the block after it).
 */
type Entry = { at: { x: number; y: number } | null; where?: Where };

/** Puts the caret in a block's open editor, once there is one. */
type FocusIn = MutableRefObject<((where: Where) => void) | null>;

/**
 * The editor of one content group. Its document is made once from the cached content; a content
 * that cannot be opened throws here, so the block's boundary shows it read-only and no editor
 * (and so no save) ever exists for it. Far from the visible part of the page the block is drawn
 * from its document without an editor; the editor takes its place as it comes near, or at once
 * when it is to take the focus or is focused or clicked. An editor never written in goes back to
 * the drawing once it is far away again: a long page read from end to end keeps only the editors
 * near the view, and those that hold edits (with their undo).
 */
export function RichTextBlock(props: BlockProps) {
  const [opened] = useState(() => openDocument(props.node.content));
  // Each time its editor goes back to the drawing, the block's text starts again as it was opened.
  const [round, setRound] = useState(0);
  const release = useCallback(() => setRound((count) => count + 1), []);
  return <BlockText key={round} {...props} opened={opened} release={release} />;
}

function BlockText({
  opened,
  release,
  ...props
}: BlockProps & { opened: OpenedDocument; release: () => void }) {
  const holder = useRef<HTMLDivElement>(null);
  const [entry, setEntry] = useState<Entry | null>(null);
  const focusWanted = usePendingFocus((s) => s.pendingFocusId === props.node.id);
  // The drawing's height, held by the editor until its document is in (see RichTextEditor).
  const [drawnHeight, setDrawnHeight] = useState<number | null>(null);
  const keepHeight = (element: Element) => setDrawnHeight(element.getBoundingClientRect().height);
  const near = useNearViewport(holder, focusWanted || entry !== null, keepHeight);
  const focusIn: FocusIn = useRef(null);
  useBlockFocusTarget(props.node.id, (where) => {
    if (focusIn.current) focusIn.current(where);
    else {
      if (holder.current) keepHeight(holder.current);
      setEntry({ at: null, where });
    }
  });
  if (near)
    return (
      <RichTextEditor
        {...props}
        opened={opened}
        entry={entry}
        drawnHeight={drawnHeight}
        focusIn={focusIn}
        release={release}
      />
    );
  return (
    <div
      ref={holder}
      {...{ [BLOCK_TEXT]: props.node.id }}
      className="group/rich relative w-full rounded-md transition-colors hover:bg-neutral-900/50"
    >
      <div
        className="rich-text py-1 pl-2 pr-8 text-sm"
        tabIndex={0}
        onFocus={() => {
          if (holder.current) keepHeight(holder.current);
          setEntry({ at: null });
        }}
        onMouseDown={(event) => {
          event.preventDefault();
          if (holder.current) keepHeight(holder.current);
          setEntry({ at: { x: event.clientX, y: event.clientY } });
        }}
      >
        <StaticDocument extensions={blockEditorExtensions()} document={opened.document} />
      </div>
    </div>
  );
}

interface Live {
  dirty: boolean;
  mounted: boolean;
  /** Counts the saves sent; only the newest one's refusal makes the text unsaved again. */
  sent: number;
  /** A save made while typing has not yet been followed by a reading of the tree and lists. */
  unread: boolean;
  /** Set while a malformed stored content has not been edited: nothing is written over it. */
  keepStored: boolean;
  /** The document has been changed since the editor opened: it has something to undo. */
  edited: boolean;
  editor: Editor | null;
}

function RichTextEditor({
  node,
  projectId,
  contextType,
  onContentChange,
  opened,
  entry,
  drawnHeight = null,
  focusIn,
  release,
}: BlockProps & {
  opened: OpenedDocument;
  entry: Entry | null;
  drawnHeight?: number | null;
  focusIn: FocusIn;
  /** Puts the block's drawing back in place of the editor. */
  release: () => void;
}) {
  const marker = useSaveTracker();
  const state = useRef<Live>({
    dirty: false,
    mounted: true,
    sent: 0,
    unread: false,
    keepStored: opened.malformed,
    edited: false,
    editor: null,
  });
  const latest = useRef({ node, onContentChange });
  latest.current = { node, onContentChange };
  const { create: createBlock } = useBlockCreator(node.contextId, contextType);
  const deleteNode = useDeleteNode(node.contextId, contextType);
  const updateContent = useUpdateNodeContent(node.contextId, contextType);
  const { mutateAsync: writeContent } = updateContent;
  const refresh = useRefreshContext(contextType);
  const saveRef = useRef((_quiet: boolean) => {});
  const [typing] = useState(() => new TypingSaver(() => saveRef.current(true)));
  const addBlock = useRef(() => {});
  addBlock.current = () => {
    createBlock(node.parentId ?? undefined).catch((error: unknown) =>
      console.error("adding a block failed:", error),
    );
  };
  // The group stands for its block: both go, as from the block's menu.
  const removeBlock = () => deleteNode.mutate({ id: node.parentId ?? node.id });
  const moveBlock = useContext(BlockMover);
  const onBlockKey = useRef((_key: BlockKey): boolean => false);
  onBlockKey.current = (key) => {
    const { editor: current } = state.current;
    if (!current || current.isDestroyed) return false;
    const here = current.view.dom;
    switch (key.kind) {
      case "leave": {
        const next = neighbourText(here, key.step);
        if (next && focusText(next, key.step > 0 ? "start" : "end")) return true;
        // At the page's edge a code block is left as it is rather than given a paragraph.
        return key.inCode;
      }
      case "remove": {
        const previous = neighbourText(here, -1);
        if (!previous) return false;
        // Deleted first: the save that leaving the text would send is dropped behind the delete.
        removeBlock();
        focusText(previous, "end");
        return true;
      }
      case "move": {
        const moving = node.parentId && moveBlock ? moveBlock(node.parentId, key.step) : null;
        // The block's row may be put back in the page to move it, which takes the focus away.
        void moving?.then(() => keepFocusIn(current));
        return true;
      }
      case "menu":
        openMenuAtCaret(current);
        return true;
    }
  };

  // A save while typing goes on is quiet: the same write, without reading the page again after it.
  const save = useCallback(
    (quiet: boolean) => {
      typing.settled();
      const { editor, keepStored } = state.current;
      const { node: current, onContentChange: change } = latest.current;
      if (!editor || editor.isDestroyed || keepStored || deletedNodeIds.has(current.id)) return;
      let nodes: RttNode[];
      try {
        nodes = fromTipTap(editor.getJSON() as EditorDocument);
      } catch {
        return; // fromTipTap has said why; the text stays in the editor, unsaved
      }
      const live = state.current;
      live.dirty = false;
      const sent = (live.sent += 1);
      live.unread = quiet;
      marker.saved();
      // The block's saves run one after another (the tree's mutations share a scope), so the
      // newest text is the one written last.
      const written = quiet
        ? writeContent({ id: current.id, content: { nodes }, quiet }).then(
            () => true,
            () => false,
          )
        : change({ nodes });
      void written.then((saved) => {
        // The text is still unsaved: the next pause, blur, or leaving the block tries again. A
        // later save already carries it.
        if (saved || sent !== live.sent || !live.mounted || deletedNodeIds.has(current.id)) return;
        live.dirty = true;
        marker.changed();
      });
    },
    [marker, typing, writeContent],
  );
  saveRef.current = save;
  /** Leaving the block: what is unsaved is written, else a quiet save is followed by its reading. */
  const leave = useCallback(() => {
    const live = state.current;
    if (live.dirty) save(false);
    else if (live.unread) {
      live.unread = false;
      refresh();
    }
  }, [save, refresh]);
  const leaveRef = useRef(leave);
  leaveRef.current = leave;

  const slash = useSlashTracker();
  const slashKeys = useRef(slash.keyDown);
  slashKeys.current = slash.keyDown;
  const mentionEffects = useMentionEffects(projectId, contextType, node.contextId);
  const slashContext = useMemo(
    () => [{ type: contextType, id: node.contextId }],
    [contextType, node.contextId],
  );

  const [editorProps] = useState(() => ({
    attributes: {
      "aria-label": "Block text",
      "aria-multiline": "true",
      "aria-keyshortcuts": `${MOVE_SHORTCUTS} ${MENU_SHORTCUTS} ${TOOLBAR_SHORTCUT}`,
    },
    handleKeyDown: (view: EditorView, event: KeyboardEvent) => {
      lastKeyAt = performance.now();
      if (slash.live.spot) return slashKeys.current(event);
      if (event.key === "Enter" && (event.shiftKey || event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        addBlock.current();
        return true;
      }
      const key = blockKey(view, event);
      return key !== null && onBlockKey.current(key);
    },
  }));

  const editor = useEditor({
    extensions: [...blockEditorExtensions()],
    // The document goes in once the view is in the page (below): the editor's React binding
    // redraws the whole document when it attaches its node views, so an editor opened with its
    // text would draw it twice.
    content: null,
    editable: true,
    autofocus: false,
    immediatelyRender: true,
    shouldRerenderOnTransaction: false,
    editorProps,
    onTransaction: ({ transaction }) => {
      if (transaction.docChanged) {
        state.current.dirty = true;
        state.current.edited = true;
        state.current.keepStored = false;
        marker.changed();
        typing.typed();
      }
      if (isSaveNow(transaction)) saveRef.current(false);
      const current = state.current.editor;
      if (current) slash.track(current, transaction);
    },
    // Leaving a block unchanged writes nothing: the record and its time of change stay as they are.
    onBlur: ({ event }) => {
      if (!focusMovedIntoMenu(event)) leaveRef.current();
    },
  });
  state.current.editor = editor;

  // Taking the place of its drawing, the block keeps the drawing's height until its document is
  // in: many blocks come near together and swap in one commit, and the editor measures the page
  // as it opens, when the blocks after it are still empty. A page scrolled to its end would lose
  // the sum of their heights from its scroll offset and jump up.
  const [heldHeight, setHeldHeight] = useState(drawnHeight);
  const opens = useRef<Editor | null>(null);
  useLayoutEffect(() => {
    if (!editor || editor.isDestroyed || opens.current === editor) return;
    opens.current = editor;
    const doc = editor.schema.nodeFromJSON(opened.document);
    // A fresh state, not a transaction: opening is no edit, and there is nothing to undo.
    editor.view.updateState(EditorState.create({ doc, plugins: editor.state.plugins }));
    setHeldHeight(null);
  }, [editor, opened]);

  // Came in by a click or the keyboard before the editor was there: the caret goes where the
  // click was, or to the start.
  const entered = useRef(entry);
  useEffect(() => {
    const came = entered.current;
    entered.current = null;
    if (!came || !editor || editor.isDestroyed) return;
    let at: { pos: number } | null = null;
    try {
      at = came.at && editor.view.posAtCoords({ left: came.at.x, top: came.at.y });
    } catch {
      at = null; // a page without layout cannot tell; the caret goes to the start
    }
    // Come from the block beside it by the arrows, the caret is brought into sight.
    editor.commands.focus(at ? at.pos : (came.where ?? "start"), {
      scrollIntoView: came.where !== undefined,
    });
  }, [editor]);

  useEffect(() => {
    if (!editor) return;
    focusIn.current = (where) => {
      if (!editor.isDestroyed) editor.commands.focus(where);
    };
    return () => {
      focusIn.current = null;
    };
  }, [editor, focusIn]);

  useEffect(() => {
    const current = state.current;
    current.mounted = true;
    typing.start();
    return () => {
      leaveRef.current();
      typing.stop();
      current.mounted = false;
    };
  }, [typing]);

  // Whether the focus is wanted here, not for which block: a new block would otherwise draw every
  // open editor of the page again, once as it asks for the focus and once as it takes it.
  const focusWanted = usePendingFocus((s) => s.pendingFocusId === node.id);
  useEffect(() => {
    if (!focusWanted || !editor || editor.isDestroyed) return;
    editor.commands.focus("end");
    usePendingFocus.getState().clearPendingFocus();
  }, [focusWanted, editor]);

  // Far away, an editor with nothing to keep gives its place back to the drawing, which shows the
  // same document: nothing in it was changed, and the caret and the menus are elsewhere.
  const root = useRef<HTMLDivElement>(null);
  const away = useRef(false);
  const releasable = () => {
    const live = state.current;
    if (!away.current || !live.mounted) return false;
    if (live.edited || live.dirty || live.unread || slash.live.spot) return false;
    if (root.current?.contains(document.activeElement)) return false;
    return usePendingFocus.getState().pendingFocusId !== node.id;
  };
  const releaseIfAway = useRef(() => {});
  releaseIfAway.current = () => {
    if (releasable()) release();
  };
  useAwayFromView(root, (isAway) => {
    away.current = isAway;
    if (isAway) releaseLater(() => releaseIfAway.current());
  });

  return (
    <div
      ref={root}
      {...{ [BLOCK_TEXT]: node.id }}
      className="group/rich relative w-full rounded-md transition-colors hover:bg-neutral-900/50"
      style={heldHeight === null ? undefined : { minHeight: heldHeight }}
    >
      <BubbleToolbar editor={editor} />
      <EditorContent editor={editor} className="rich-text py-1 pl-2 pr-8 text-sm" />
      <EditorSlashMenu
        editor={editor}
        tracker={slash}
        projectId={projectId}
        context={slashContext}
        task={contextType === "task"}
        onPanelVariant={
          node.parentId
            ? (variant) => updateContent.mutate({ id: node.parentId!, content: { variant } })
            : undefined
        }
        onInserted={mentionEffects}
        reminder={{ nodeId: node.id, contextId: node.contextId, contextType }}
      />
      <button
        type="button"
        title="Delete block"
        aria-label="Delete block"
        // Out of the Tab order: one stray Enter after the text must not delete the block. The
        // keyboard deletes from the block's menu (Shift+F10), or by Backspace in an emptied text.
        tabIndex={-1}
        className="absolute right-1 top-1 flex size-5 items-center justify-center rounded text-neutral-500 opacity-0 transition-opacity hover:bg-neutral-800 hover:text-red-400 focus-visible:opacity-100 group-hover/rich:opacity-100"
        onMouseDown={(event) => event.preventDefault()}
        onClick={removeBlock}
      >
        <Trash2 size={13} />
      </button>
    </div>
  );
}

// Editors go back to their drawings a while after they went away, one at a time and only while
// no key is being typed: scrolling takes many away together, and the person types at the place
// scrolled to meanwhile.
const RELEASE_AFTER_MS = 1000;
const RELEASE_GAP_MS = 30;
const TYPING_QUIET_MS = 1000;
const releases: (() => void)[] = [];
let releasing = false;
let lastKeyAt = -Infinity;

function releaseLater(release: () => void): void {
  setTimeout(() => {
    releases.push(release);
    if (!releasing) releaseNext();
  }, RELEASE_AFTER_MS);
}

function releaseNext(): void {
  releasing = true;
  const typing = performance.now() - lastKeyAt < TYPING_QUIET_MS;
  setTimeout(
    () => {
      if (performance.now() - lastKeyAt >= TYPING_QUIET_MS) releases.shift()?.();
      if (releases.length > 0) releaseNext();
      else releasing = false;
    },
    typing ? TYPING_QUIET_MS : RELEASE_GAP_MS,
  );
}

/**
 * Gives the focus back to a moved block's text when moving its row took it away, unless the
 * person has put it somewhere else; the row moves some frames after the move is stored.
 */
function keepFocusIn(editor: Editor, tries = 20): void {
  if (editor.isDestroyed) return;
  if (focusIsLost()) {
    editor.view.focus();
    editor.commands.scrollIntoView();
  } else if (tries > 0) setTimeout(() => keepFocusIn(editor, tries - 1), 16);
}

/** Opens the block's menu from the keyboard, under the caret, as a right click there would. */
function openMenuAtCaret(editor: Editor): void {
  const { view } = editor;
  let at: { x: number; y: number };
  try {
    const caret = view.coordsAtPos(view.state.selection.head);
    at = { x: caret.left, y: caret.bottom };
  } catch {
    const box = view.dom.getBoundingClientRect(); // a page without layout has no caret to measure
    at = { x: box.left, y: box.top };
  }
  view.dom.dispatchEvent(
    new MouseEvent("contextmenu", {
      bubbles: true,
      cancelable: true,
      clientX: at.x,
      clientY: at.y,
    }),
  );
}
