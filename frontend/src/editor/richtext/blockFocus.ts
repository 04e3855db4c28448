import { useEffect, useRef } from "react";

/** Where the caret goes in a block's text that takes the focus from its neighbour. */
export type Where = "start" | "end";

/** Marks the element that holds one content group's text, drawn or in its editor. */
export const BLOCK_TEXT = "data-block-text";

// Every block text on the page, by its content group's id, with the way it takes the focus.
const targets = new Map<string, (where: Where) => void>();

/** Lets the block text `id` take the focus from its neighbours with `focus`. */
export function useBlockFocusTarget(id: string, focus: (where: Where) => void): void {
  const latest = useRef(focus);
  latest.current = focus;
  useEffect(() => {
    const target = (where: Where) => latest.current(where);
    targets.set(id, target);
    return () => {
      if (targets.get(id) === target) targets.delete(id);
    };
  }, [id]);
}

/**
 * The id of the block text `step` places away from the one holding `from`, in the page's reading
 * order, or null at the page's edge.
 */
export function neighbourText(from: Element, step: 1 | -1): string | null {
  const page = from.closest('[data-node-level="0"]') ?? from.ownerDocument.body;
  const texts = [...page.querySelectorAll(`[${BLOCK_TEXT}]`)];
  const at = texts.findIndex((text) => text.contains(from));
  if (at < 0) return null;
  return texts[at + step]?.getAttribute(BLOCK_TEXT) ?? null;
}

/** Puts the caret at the start or end of the block text `id`; false when it is not on the page. */
export function focusText(id: string, where: Where): boolean {
  const target = targets.get(id);
  target?.(where);
  return target !== undefined;
}
