import type { Transaction } from "@tiptap/pm/state";

// A node view that changes its own node (a checklist tick, a height toggle) marks its transaction
// so that the block saves at once rather than on the next blur.

export const SAVE_NOW_META = "qd:saveNow";

export function withSaveNow(transaction: Transaction): Transaction {
  return transaction.setMeta(SAVE_NOW_META, true);
}

export function isSaveNow(transaction: Transaction): boolean {
  return transaction.getMeta(SAVE_NOW_META) === true;
}
