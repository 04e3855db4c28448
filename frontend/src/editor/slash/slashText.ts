import type { EditorState } from "@tiptap/pm/state";

// Where the slash menu stands in the text: the position of its slash, the text typed after it,
// and whether the slash is all the document holds.

export interface SlashSpot {
  /** The position of the slash. */
  start: number;
  /** The caret's position. */
  end: number;
  filter: string;
  blockEmpty: boolean;
}

const BOUNDARY = "\u0000";

/**
 * The menu's spot after a change: a closed menu opens on a document change that leaves a slash
 * right before the caret; an open one follows the caret while the text from its slash holds no
 * blank, and closes otherwise. Null: no menu.
 */
export function nextSlashSpot(
  state: EditorState,
  open: SlashSpot | null,
  docChanged: boolean,
): SlashSpot | null {
  const { selection, doc } = state;
  const caret = selection.from;
  if (open === null) {
    if (!docChanged || !selection.empty) return null;
    const $from = selection.$from;
    const before = $from.parent.textBetween(0, $from.parentOffset, undefined, BOUNDARY);
    if (!before.endsWith("/")) return null;
    return { start: caret - 1, end: caret, filter: "", blockEmpty: doc.textContent === "/" };
  }
  if (caret < open.start || open.start < 0 || caret > doc.content.size) return null;
  const taken = doc.textBetween(open.start, caret, BOUNDARY, BOUNDARY);
  if (!taken.startsWith("/") || /\s/.test(taken)) return null;
  return {
    start: open.start,
    end: caret,
    filter: taken.slice(1),
    blockEmpty: doc.textContent === taken,
  };
}
