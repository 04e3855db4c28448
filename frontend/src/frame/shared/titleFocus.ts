import { useLayoutEffect, useRef } from "react";

/**
 * For a title edited in place: the element shown when not editing (a button in its heading, so
 * the keyboard reaches it) takes the focus back when an edit ends by a key, rather than the page's
 * body. Call `byKey()` before ending an edit with Enter or Escape.
 */
export function useTitleRegain<T extends HTMLElement>(editing: boolean) {
  const title = useRef<T>(null);
  const regain = useRef(false);
  useLayoutEffect(() => {
    if (editing || !regain.current) return;
    regain.current = false;
    title.current?.focus();
  }, [editing]);
  return {
    ref: title,
    byKey: () => {
      regain.current = true;
    },
  };
}
