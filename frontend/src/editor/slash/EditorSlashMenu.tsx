import { useCallback, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import type { Editor } from "@tiptap/core";
import { TextSelection, type Transaction } from "@tiptap/pm/state";
import { insertChecklist } from "../richtext/checklist";
import { ALL_COMMANDS, type PanelVariant, type SlashCommandId } from "./commands";
import {
  SlashMenu,
  TaskSlashMenu,
  type SlashContextEntry,
  type SlashMenuHandle,
} from "./SlashMenu";
import { nextSlashSpot, type SlashSpot } from "./slashText";
import { slashForms, type MentionInsert } from "./sources";

// The slash menu of one editor: where its slash stands, the keys it takes while open, and what
// choosing an item does to the editor's text.

interface Anchor {
  x: number;
  y: number;
}

export interface SlashTracker {
  spot: SlashSpot | null;
  anchor: Anchor;
  /** Called after every transaction of the editor. */
  track(editor: Editor, transaction: Transaction): void;
  /** The editor's key handler while the menu is open; true when the key was the menu's. */
  keyDown(event: KeyboardEvent): boolean;
  close(): void;
  readonly live: { spot: SlashSpot | null; last: SlashSpot | null };
  readonly handle: React.RefObject<SlashMenuHandle>;
}

/**
 * Puts the caret in the text right after the block node of `type` that begins at or after `from`,
 * making an empty paragraph there when no text follows it. A block inserted by a command is
 * otherwise left selected, and the next key typed would replace it.
 */
export function caretAfterBlock(tr: Transaction, type: string, from: number): void {
  let after = -1;
  tr.doc.nodesBetween(from, tr.doc.content.size, (node, pos) => {
    if (after >= 0) return false;
    if (node.type.name !== type) return true;
    after = pos + node.nodeSize;
    return false;
  });
  if (after < 0) return;
  const next = tr.doc.nodeAt(after);
  if (next?.isTextblock) {
    tr.setSelection(TextSelection.create(tr.doc, after + 1));
    return;
  }
  const paragraph = tr.doc.type.schema.nodes.paragraph;
  const $after = tr.doc.resolve(after);
  if (!paragraph || !$after.parent.canReplaceWith($after.index(), $after.index(), paragraph))
    return;
  tr.insert(after, paragraph.create());
  tr.setSelection(TextSelection.create(tr.doc, after + 1));
}

function caretAnchor(editor: Editor, pos: number): Anchor {
  try {
    const coords = editor.view.coordsAtPos(pos);
    return { x: coords.left, y: coords.bottom };
  } catch {
    return { x: 0, y: 0 };
  }
}

export function useSlashTracker(): SlashTracker {
  const [spot, setSpot] = useState<SlashSpot | null>(null);
  const [anchor, setAnchor] = useState<Anchor>({ x: 0, y: 0 });
  const live = useRef<{ spot: SlashSpot | null; last: SlashSpot | null }>({
    spot: null,
    last: null,
  });
  const handle = useRef<SlashMenuHandle>(null);

  const show = useCallback((next: SlashSpot | null) => {
    const current = live.current;
    if (current.spot) current.last = current.spot;
    current.spot = next;
    setSpot(next);
  }, []);

  const track = useCallback(
    (editor: Editor, transaction: Transaction) => {
      const current = live.current.spot;
      const next = nextSlashSpot(editor.state, current, transaction.docChanged);
      if (next === null && current === null) return;
      if (
        next &&
        current &&
        next.start === current.start &&
        next.end === current.end &&
        next.filter === current.filter &&
        next.blockEmpty === current.blockEmpty
      )
        return;
      if (next) setAnchor(caretAnchor(editor, next.end));
      show(next);
    },
    [show],
  );

  const close = useCallback(() => show(null), [show]);

  const keyDown = useCallback(
    (event: KeyboardEvent): boolean => {
      if (!live.current.spot) return false;
      const menu = handle.current;
      switch (event.key) {
        case "ArrowUp":
        case "ArrowDown":
        case "ArrowLeft":
        case "ArrowRight":
        case "Home":
        case "End":
          if (!menu?.navigate(event.key)) return false;
          event.preventDefault();
          return true;
        case "Enter": {
          const expanded = menu?.expandedCommand;
          if (expanded === "meeting" || expanded === "actor") return false;
          event.preventDefault();
          menu?.confirmHighlighted();
          return true;
        }
        case "Escape":
          event.preventDefault();
          if (menu?.expandedCommand) menu.collapse();
          else close();
          return true;
        default:
          return false;
      }
    },
    [close],
  );

  return { spot, anchor, track, keyDown, close, live: live.current, handle };
}

export interface EditorSlashMenuProps {
  editor: Editor | null;
  tracker: SlashTracker;
  projectId: string | null;
  context: readonly SlashContextEntry[];
  /** The menu of a task's text, which without a project offers only what needs none. */
  task?: boolean;
  /** Without it the menu never offers "panel". */
  onPanelVariant?(variant: PanelVariant): void;
  /** Called after a mention or embed went into the text. */
  onInserted?(type: string, attrs: Record<string, unknown>): void;
  /** Whom a reminder set from the menu belongs to. */
  reminder: { nodeId: string; contextId: string; contextType: string };
  /** The stacking levels of the click-away layer and of the form above it. */
  layers?: { layer: number; panel: number };
}

/**
 * Whether a loss of the editor's focus only moved it into the slash menu's search field: the text
 * still holds the slash text then, and is saved when the focus leaves it for good.
 */
export function focusMovedIntoMenu(event: FocusEvent): boolean {
  const next = event.relatedTarget;
  return (
    next instanceof Element && next.closest('[role="dialog"][aria-label="Slash commands"]') !== null
  );
}

/** What a block that already holds text offers: a callout is for a block of its own. */
const WITHOUT_PANEL: readonly SlashCommandId[] = ALL_COMMANDS.filter((c) => c !== "panel");

type Form = { kind: "deadline" | "reminder"; at: number; x: number; y: number };

/** The slash text to replace: where the menu stands, or stood when it was closed. */
function slashRange(editor: Editor, tracker: SlashTracker): { from: number; to: number } | null {
  const spot = tracker.live.spot ?? tracker.live.last;
  if (!spot) return null;
  const size = editor.state.doc.content.size;
  if (spot.end > size || editor.state.doc.textBetween(spot.start, spot.end).charAt(0) !== "/") {
    const { from, to } = editor.state.selection;
    return { from, to };
  }
  return { from: spot.start, to: spot.end };
}

export function EditorSlashMenu({
  editor,
  tracker,
  projectId,
  context,
  task,
  onPanelVariant,
  onInserted,
  reminder,
  layers = { layer: 40, panel: 50 },
}: EditorSlashMenuProps) {
  const [form, setForm] = useState<Form | null>(null);
  const spot = tracker.spot;

  // At once, not on the next frame as the editor's own focus command does: a form opened by the
  // choice takes the focus after this and must keep it.
  const focusText = () => {
    if (editor && !editor.isDestroyed) editor.view.focus();
  };
  const closeMenu = () => {
    tracker.close();
    focusText();
  };

  const withRange = (act: (editor: Editor, range: { from: number; to: number }) => void) => {
    if (!editor || editor.isDestroyed) return;
    const range = slashRange(editor, tracker);
    if (range) act(editor, range);
  };

  const insertNode = (at: { from: number; to: number }, type: string, attrs: object) => {
    const nodeType = editor && !editor.isDestroyed ? editor.schema.nodes[type] : undefined;
    if (!editor || !nodeType) return;
    editor
      .chain()
      .focus()
      .insertContentAt(at, { type, attrs })
      .command(({ tr }) => {
        if (!nodeType.isInline) caretAfterBlock(tr, type, tr.mapping.map(at.from, -1));
        return true;
      })
      .run();
    onInserted?.(type, { ...attrs });
  };

  const openForm = (kind: Form["kind"]) =>
    withRange((ed, range) => {
      if (!projectId) return;
      ed.chain().deleteRange(range).run();
      setForm({ kind, at: range.from, x: tracker.anchor.x, y: tracker.anchor.y + 6 });
    });

  const Menu = task ? TaskSlashMenu : SlashMenu;
  const commands = spot?.blockEmpty ? ALL_COMMANDS : WITHOUT_PANEL;

  let formView: ReactNode = null;
  if (form && projectId) {
    const done = () => {
      setForm(null);
      focusText();
    };
    const at = { from: form.at, to: form.at };
    const OpenForm = slashForms.get(form.kind);
    formView = createPortal(
      <>
        <div className="fixed inset-0" style={{ zIndex: layers.layer }} onClick={done} />
        <div className="fixed" style={{ zIndex: layers.panel, left: form.x, top: form.y }}>
          {OpenForm && (
            <OpenForm
              projectId={projectId}
              nodeId={reminder.nodeId}
              contextId={reminder.contextId}
              contextType={reminder.contextType}
              onClose={done}
              onCreated={(created: MentionInsert) => {
                done();
                insertNode(at, created.node, created.attrs);
              }}
            />
          )}
        </div>
      </>,
      document.body,
    );
  }

  return (
    <>
      {spot && (
        <Menu
          ref={tracker.handle}
          filter={spot.filter}
          projectId={projectId}
          context={context}
          commands={commands}
          onMentionInsert={(type, attrs) => withRange((_, range) => insertNode(range, type, attrs))}
          onDeadlineCreate={() => openForm("deadline")}
          onReminderCreate={() => openForm("reminder")}
          onPanelVariant={
            onPanelVariant
              ? (variant) =>
                  withRange((ed, range) => {
                    ed.chain().focus().deleteRange(range).run();
                    onPanelVariant(variant);
                  })
              : undefined
          }
          onCodeBlock={() =>
            withRange((ed, range) => ed.chain().focus().deleteRange(range).toggleCodeBlock().run())
          }
          onChecklist={() => withRange((ed, range) => insertChecklist(ed, range))}
          onClose={closeMenu}
          onSearchLeft={focusText}
        />
      )}
      {formView}
    </>
  );
}
