import type { QueryClient } from "@tanstack/react-query";

declare global {
  interface Window {
    /** Called by the shell when the user closes the window; the window goes once it settles. */
    __ordelinBeforeClose?: () => Promise<void>;
  }
}

function settled(client: QueryClient): Promise<void> {
  return new Promise((resolve) => {
    let unsubscribe = () => {};
    const check = () => {
      if (client.isMutating() > 0) return;
      unsubscribe();
      resolve();
    };
    unsubscribe = client.getMutationCache().subscribe(check);
    check();
  });
}

/**
 * What closing the window does to the page: the focused field or editor is left, so that it saves
 * as it does when the user clicks elsewhere, and the answer comes once every save under way, those
 * just started included, has been answered by the core.
 */
export async function flushBeforeClose(
  client: QueryClient,
  doc: Document = document,
): Promise<void> {
  const focused = doc.activeElement;
  if (focused instanceof HTMLElement) focused.blur();
  // A save started by the blur from an effect or a promise is under way after this turn.
  await new Promise((resolve) => setTimeout(resolve, 0));
  await settled(client);
}

/** Lets the shell ask the page to save before the window closes. */
export function installCloseFlush(client: QueryClient, target: Window = window): void {
  target.__ordelinBeforeClose = () => flushBeforeClose(client, target.document);
}
