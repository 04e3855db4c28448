import { useLayoutEffect, useRef, useState, type KeyboardEvent, type RefObject } from "react";

const TABBABLE = [
  "button:not([disabled])",
  "[href]",
  'input:not([disabled]):not([type="hidden"])',
  "select:not([disabled])",
  "textarea:not([disabled])",
  '[contenteditable="true"]',
  '[tabindex]:not([tabindex="-1"])',
].join(", ");

// Drawn controls only: a hidden menu or a collapsed part keeps its buttons out of the loop. Where
// the layout is not known (no box was laid out at all), every control counts.
function tabbables(root: HTMLElement): HTMLElement[] {
  const all = [...root.querySelectorAll<HTMLElement>(TABBABLE)].filter(
    (element) => element.tabIndex >= 0 && !element.closest("[inert], [hidden]"),
  );
  const drawn = all.filter((element) => element.getClientRects().length > 0);
  return drawn.length > 0 ? drawn : all;
}

/**
 * Keeps the keyboard inside a modal layer while it is open: Tab from its last control goes to its
 * first and Shift+Tab from its first to its last; Escape calls `onEscape` unless a control inside
 * has used the key. When the layer goes and the focus was in it, the focus returns to what held it
 * when the layer opened, or when that is gone to what `fallback` finds. Spread `ref` and
 * `onKeyDown` on the layer's root element.
 */
export function useFocusTrap(
  onEscape: () => void,
  fallback?: () => HTMLElement | null | undefined,
): {
  ref: RefObject<HTMLDivElement>;
  onKeyDown: (event: KeyboardEvent<HTMLElement>) => void;
} {
  const ref = useRef<HTMLDivElement>(null);
  const escape = useRef(onEscape);
  escape.current = onEscape;
  const otherwise = useRef(fallback);
  otherwise.current = fallback;
  // Read while the layer is first drawn, before anything in it takes the focus.
  const [opener] = useState(() =>
    document.activeElement instanceof HTMLElement ? document.activeElement : null,
  );

  useLayoutEffect(() => {
    const root = ref.current;
    return () => {
      const active = document.activeElement;
      const lost = active === null || active === document.body || !active.isConnected;
      if (!lost && !(root?.contains(active) ?? false)) return;
      const target = opener?.isConnected ? opener : otherwise.current?.();
      target?.focus();
    };
  }, [opener]);

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.defaultPrevented || event.nativeEvent.isComposing) return;
    const root = ref.current;
    if (!root) return;
    if (event.key === "Escape") {
      event.preventDefault();
      escape.current();
      return;
    }
    if (event.key !== "Tab" || event.altKey || event.ctrlKey || event.metaKey) return;
    const loop = tabbables(root);
    if (loop.length === 0) return;
    const at = loop.indexOf(document.activeElement as HTMLElement);
    const first = loop[0];
    const last = loop[loop.length - 1];
    if (event.shiftKey && (at <= 0 || !root.contains(document.activeElement))) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (at === loop.length - 1 || at === -1)) {
      event.preventDefault();
      first.focus();
    }
  };

  return { ref, onKeyDown };
}
