// The page side of the desktop shell's transport. The shell injects `window.__ordelin` before any
// page script runs; its presence is how the page knows it runs in the shell.

export type Rgba = [number, number, number, number];

export interface ShellChannel {
  readonly id: number;
  onmessage: (message: unknown) => void;
}

/** What a framework listener receives: the event's name, the listener's id and the payload. */
export interface ShellEvent {
  event: string;
  id: number;
  payload: unknown;
}

export interface OrdelinShell {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  transformCallback(fn: (payload: unknown) => void, once?: boolean): number;
  Channel: new () => ShellChannel;
  listen(event: string, handler: (event: ShellEvent) => void): Promise<() => void>;
  emit(event: string, payload?: unknown): Promise<void>;
  setBackgroundColor?(color: Rgba): Promise<void>;
}

declare global {
  interface Window {
    __ordelin?: OrdelinShell;
  }
}

/** The injected shell object, or undefined outside the shell. */
export function shellObject(): OrdelinShell | undefined {
  if (typeof window === "undefined") return undefined;
  const candidate = window.__ordelin;
  return typeof candidate === "object" && candidate !== null ? candidate : undefined;
}

/** The shell object; throws when the page is not in the shell (callers are guarded before this). */
export function requireShell(): OrdelinShell {
  const shell = shellObject();
  if (shell === undefined) throw new Error("no backend (the app is not running in its shell)");
  return shell;
}

/** Sends one command to the core; the answer is passed through untouched. */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return requireShell().invoke(cmd, args) as Promise<T>;
}
