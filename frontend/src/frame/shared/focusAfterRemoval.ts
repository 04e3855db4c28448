/** Whether the focus has fallen out of the page's controls onto its body (or nowhere). */
export function focusIsLost(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || !active.isConnected;
}

const TRIES = 20;

/**
 * Once `removed` has left the document, hands the focus to the first of `candidates()` that is
 * still shown, but only when the focus went with it: a person who has already moved on keeps their
 * place. The element leaves when the list is drawn again, some frames after the change was stored,
 * so this waits for it a short while rather than a fixed moment.
 */
export function focusAfterRemoval(
  removed: Element | null,
  candidates: () => readonly (HTMLElement | null | undefined)[],
): void {
  if (!removed) return;
  let tries = 0;
  const check = () => {
    if (removed.isConnected) {
      if (++tries < TRIES) setTimeout(check, 16);
      return;
    }
    if (!focusIsLost()) return;
    candidates()
      .find((c) => c?.isConnected)
      ?.focus();
  };
  setTimeout(check, 0);
}

const FOCUSABLE =
  'button:not([disabled]), [href], input:not([disabled]), select, textarea, [tabindex]:not([tabindex="-1"])';

/** The first element inside `root` that the keyboard can reach, text that can be written first. */
export function firstFocusable(root: Element | null | undefined): HTMLElement | null {
  if (!root) return null;
  return (
    root.querySelector<HTMLElement>('[contenteditable="true"]') ??
    root.querySelector<HTMLElement>(FOCUSABLE)
  );
}

/**
 * Hands the focus to what `find` returns once it is drawn (a record just made), unless the person
 * has put the focus somewhere else in the meantime.
 */
export function focusWhenShown(find: () => HTMLElement | null | undefined): void {
  const before = document.activeElement;
  let tries = 0;
  const check = () => {
    const target = find();
    if (!target?.isConnected) {
      if (++tries < TRIES) setTimeout(check, 16);
      return;
    }
    if (focusIsLost() || document.activeElement === before) target.focus();
  };
  setTimeout(check, 0);
}
