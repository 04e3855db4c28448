import { firstFocusable } from "../frame/shared/focusAfterRemoval";

/**
 * Where the focus goes when the block `id` is deleted: the block before it, else the one after,
 * else the button that adds a block under the record's content.
 */
export function blockSuccessors(id: string): {
  removed: Element | null;
  candidates: () => (HTMLElement | null)[];
} {
  const removed = document.querySelector(`[data-node-id="${CSS.escape(id)}"]`);
  let row = removed;
  while (row?.parentElement && !row.parentElement.hasAttribute("data-node-level"))
    row = row.parentElement;
  const before = row?.previousElementSibling;
  const after = row?.nextElementSibling;
  let owner = row?.parentElement ?? null;
  while (owner && !owner.querySelector("[data-add-block]")) owner = owner.parentElement;
  return {
    removed,
    candidates: () => [
      firstFocusable(before),
      firstFocusable(after),
      owner?.querySelector<HTMLElement>("[data-add-block]") ?? null,
    ],
  };
}
