import { Selection, TextSelection, type EditorState } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";

/** One block further down the page (1) or up (-1). */
export type Step = 1 | -1;

/**
 * What a key pressed in a block's text does to the blocks around it: the caret leaves the text
 * at its edge for the neighbouring block (`inCode`: from a code block, whose own keys would add a
 * paragraph there instead), an empty text is removed, the block moves one place, or its menu
 * opens (where it is deleted from the keyboard).
 */
export type BlockKey =
  | { kind: "leave"; step: Step; inCode: boolean }
  | { kind: "remove" }
  | { kind: "move"; step: Step }
  | { kind: "menu" };

export const MOVE_SHORTCUTS = "Alt+Shift+ArrowUp Alt+Shift+ArrowDown";
export const MENU_SHORTCUTS = "Shift+F10 ContextMenu";

export function blockKey(view: EditorView, event: KeyboardEvent): BlockKey | null {
  if (event.ctrlKey || event.metaKey) return null;
  if (event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey && !event.altKey))
    return { kind: "menu" };
  if (event.altKey || event.shiftKey) {
    if (!event.altKey || !event.shiftKey) return null;
    if (event.key === "ArrowUp") return { kind: "move", step: -1 };
    if (event.key === "ArrowDown") return { kind: "move", step: 1 };
    return null;
  }
  const { state } = view;
  if (!state.selection.empty) return null;
  const leave = (step: Step): BlockKey => ({
    kind: "leave",
    step,
    inCode: state.selection.$head.parent.type.spec.code === true,
  });
  switch (event.key) {
    case "Backspace":
      return isEmptyText(state) ? { kind: "remove" } : null;
    case "ArrowRight":
      return atTextEdge(state, 1) ? leave(1) : null;
    case "ArrowLeft":
      return atTextEdge(state, -1) ? leave(-1) : null;
    case "ArrowDown":
      return onEdgeLine(view, 1) ? leave(1) : null;
    case "ArrowUp":
      return onEdgeLine(view, -1) ? leave(-1) : null;
    default:
      return null;
  }
}

/** Nothing written: the one empty paragraph a block's text opens with. */
function isEmptyText(state: EditorState): boolean {
  const { doc } = state;
  const only = doc.firstChild;
  return doc.childCount === 1 && only?.type.name === "paragraph" && only.content.size === 0;
}

/** The text position at the very start (-1) or end (1) of the document, when there is one. */
function edgeOf(state: EditorState, step: Step): TextSelection | null {
  const edge = step > 0 ? Selection.atEnd(state.doc) : Selection.atStart(state.doc);
  return edge instanceof TextSelection ? edge : null;
}

function atTextEdge(state: EditorState, step: Step): boolean {
  return edgeOf(state, step)?.head === state.selection.head;
}

/** The caret is on the first (-1) or last (1) line of the document's first or last text. */
function onEdgeLine(view: EditorView, step: Step): boolean {
  const { state } = view;
  const edge = edgeOf(state, step);
  const { $head } = state.selection;
  if (!edge || edge.$head.start() !== $head.start()) return false;
  const atEnd =
    step > 0 ? $head.parentOffset === $head.parent.content.size : $head.parentOffset === 0;
  if (atEnd) return true;
  try {
    return view.endOfTextblock(step > 0 ? "down" : "up");
  } catch {
    return false; // a view without layout cannot tell lines apart: only the text's ends count
  }
}
