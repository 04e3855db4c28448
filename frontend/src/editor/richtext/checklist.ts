import type { Editor } from "@tiptap/core";
import { Fragment, type Node as PmNode } from "@tiptap/pm/model";
import { TextSelection, type EditorState, type Transaction } from "@tiptap/pm/state";
import { todoItem as storedTodoItem, todoList as storedTodoList } from "./inlineNodes";
import { withSaveNow } from "./saveNow";

// The checklist of the rich text: a list of tickable items, each one paragraph, with its own
// Enter and Backspace, a tick that saves at once, and the command that turns blocks into one.

declare module "@tiptap/core" {
  interface Commands<ReturnType> {
    todoList: {
      /** Wraps the selected blocks in a checklist, one item per block. */
      insertTodoList: () => ReturnType;
    };
  }
}

export interface FoundTodoItem {
  node: PmNode;
  /** The position right before the item. */
  pos: number;
  depth: number;
}

/** The checklist item around the selection's start, if there is one. */
export function findTodoItem(state: EditorState): FoundTodoItem | null {
  const $from = state.selection.$from;
  for (let depth = $from.depth; depth >= 1; depth--) {
    const node = $from.node(depth);
    if (node.type.name === "todoItem") return { node, pos: $from.before(depth), depth };
  }
  return null;
}

/** Takes the item out of its list as a plain paragraph, splitting the list around it. */
function liftItem(tr: Transaction, found: FoundTodoItem): Transaction {
  const $item = tr.doc.resolve(found.pos);
  const list = $item.parent;
  const listPos = $item.before();
  const index = $item.index();
  const items: PmNode[] = [];
  list.forEach((child) => items.push(child));
  const before = items.slice(0, index);
  const after = items.slice(index + 1);
  const paragraph = found.node.firstChild!;
  const parts: PmNode[] = [];
  if (before.length > 0) parts.push(list.type.create(list.attrs, before));
  parts.push(paragraph);
  if (after.length > 0) parts.push(list.type.create(list.attrs, after));
  tr.replaceWith(listPos, listPos + list.nodeSize, parts);
  const paragraphPos =
    listPos + (before.length > 0 ? list.type.create(list.attrs, before).nodeSize : 0);
  tr.setSelection(TextSelection.create(tr.doc, paragraphPos + 1));
  return tr;
}

function enter(editor: Editor): boolean {
  if (!findTodoItem(editor.state)) return false;
  const tr = editor.state.tr;
  if (!tr.selection.empty) tr.deleteSelection();
  const found = findTodoItem(editor.state.apply(tr));
  if (!found) {
    editor.view.dispatch(tr);
    return true;
  }
  const $from = tr.selection.$from;
  const paragraph = $from.parent;
  if (paragraph.content.size === 0) {
    editor.view.dispatch(liftItem(tr, found).scrollIntoView());
  } else if ($from.parentOffset === 0) {
    const itemType = found.node.type;
    tr.insert(found.pos, itemType.create({ checked: false }, paragraph.type.create()));
    editor.view.dispatch(tr.scrollIntoView());
  } else {
    tr.split($from.pos, 2, [
      { type: found.node.type, attrs: { checked: false } },
      { type: paragraph.type, attrs: paragraph.attrs },
    ]);
    editor.view.dispatch(tr.scrollIntoView());
  }
  return true;
}

function backspace(editor: Editor): boolean {
  const { state } = editor;
  const found = findTodoItem(state);
  const { selection } = state;
  if (!found || !selection.empty) return false;
  if (selection.$from.parentOffset !== 0 || selection.$from.parent.content.size !== 0) return false;
  editor.view.dispatch(liftItem(state.tr, found));
  return true;
}

/** Wraps the selected blocks in a checklist; false, changing nothing, when they cannot be items. */
function wrapRange(state: EditorState, dispatch?: (tr: Transaction) => void): boolean {
  if (findTodoItem(state)) return false;
  const tr = state.tr;
  const { schema } = state;
  const listType = schema.nodes.todoList;
  const itemType = schema.nodes.todoItem;
  const paragraphType = schema.nodes.paragraph;
  if (!listType || !itemType || !paragraphType) return false;
  const $start = tr.selection.$from;
  if ($start.parent.type.name === "heading") {
    tr.setNodeMarkup($start.before(), paragraphType, $start.parent.attrs);
  }
  const $from = tr.doc.resolve(tr.mapping.map(state.selection.from));
  const $to = tr.doc.resolve(tr.mapping.map(state.selection.to));
  const range = $from.blockRange($to);
  if (!range) return false;
  const blocks: PmNode[] = [];
  for (let i = range.startIndex; i < range.endIndex; i++) blocks.push(range.parent.child(i));
  const items: PmNode[] = [];
  for (const block of blocks) {
    if (!itemType.validContent(Fragment.from(block))) return false;
    items.push(itemType.create({ checked: false }, block));
  }
  if (!range.parent.canReplaceWith(range.startIndex, range.endIndex, listType)) return false;
  if (!dispatch) return true;
  const caretOffset = $from.pos - range.start;
  tr.replaceWith(range.start, range.end, listType.create(null, items));
  // Inside the first item's paragraph at the same place: the list and the item open before it.
  const caret = Math.min(range.start + 2 + caretOffset, tr.doc.content.size);
  tr.setSelection(TextSelection.near(tr.doc.resolve(caret)));
  dispatch(tr.scrollIntoView());
  return true;
}

export const todoList = storedTodoList.extend({
  addCommands() {
    return {
      insertTodoList:
        () =>
        ({ state, dispatch }) =>
          wrapRange(state, dispatch),
    };
  },
});

export const todoItem = storedTodoItem.extend({
  addKeyboardShortcuts() {
    const inItem = () => findTodoItem(this.editor.state) !== null;
    return {
      Enter: () => enter(this.editor),
      Backspace: () => backspace(this.editor),
      Tab: () => inItem(),
      "Shift-Tab": () => inItem(),
    };
  },
  addNodeView() {
    return ({ node, editor, getPos }) => {
      let current = node;
      const item = document.createElement("li");
      item.dataset.type = "todo-item";
      item.dataset.checked = String(node.attrs.checked === true);
      const label = document.createElement("label");
      label.contentEditable = "false";
      const box = document.createElement("input");
      box.type = "checkbox";
      box.checked = node.attrs.checked === true;
      box.disabled = !editor.isEditable;
      const content = document.createElement("div");
      content.id = `todo-item-${Math.random().toString(36).slice(2)}`;
      box.setAttribute("aria-labelledby", content.id);
      box.addEventListener("mousedown", (event) => event.preventDefault());
      box.addEventListener("change", () => {
        const pos = typeof getPos === "function" ? getPos() : undefined;
        if (!editor.isEditable || pos === undefined) {
          box.checked = !box.checked;
          return;
        }
        const tr = editor.state.tr.setNodeMarkup(pos, undefined, {
          ...current.attrs,
          checked: box.checked,
        });
        editor.view.dispatch(withSaveNow(tr));
      });
      label.append(box);
      item.append(label, content);
      return {
        dom: item,
        contentDOM: content,
        update: (updated) => {
          if (updated.type !== current.type) return false;
          current = updated;
          box.checked = updated.attrs.checked === true;
          box.disabled = !editor.isEditable;
          item.dataset.checked = String(updated.attrs.checked === true);
          return true;
        },
        ignoreMutation: (mutation) =>
          mutation.type !== "selection" && !content.contains(mutation.target as globalThis.Node),
      };
    };
  },
});

/** Replaces the slash text by a checklist when the editor can make one; else changes nothing. */
export function insertChecklist(editor: Editor, range: { from: number; to: number }): boolean {
  if (!editor.can().chain().deleteRange(range).insertTodoList().run()) return false;
  return editor.chain().focus().deleteRange(range).insertTodoList().run();
}
