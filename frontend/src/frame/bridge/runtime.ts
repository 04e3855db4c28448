import { backendCommands } from "./commands";
import { requireShell, shellObject, type Rgba } from "./shell";

export type RuntimeKind = "shell" | "none";

let decidedKind: RuntimeKind | undefined;

/** `shell` when the page runs inside the desktop shell, else "none"; decided on the first call. */
export function runtimeKind(): RuntimeKind {
  if (decidedKind === undefined) {
    decidedKind = typeof window !== "undefined" && shellObject() !== undefined ? "shell" : "none";
  }
  return decidedKind;
}

export type Unsubscribe = () => void;
export type BackendEventHandler = (payload: unknown) => void;

interface RuntimeImplementation {
  openUrl(url: string): void;
  onBackendEvent(event: string, handler: BackendEventHandler): Unsubscribe;
  setWindowBackground(red: number, green: number, blue: number): void;
}

// Handlers by event name, in order of registration. Fed by the framework's events and by
// deliverBackendEvent (the migration channel).
const registry = new Map<string, Set<BackendEventHandler>>();

function register(event: string, handler: BackendEventHandler): void {
  let handlers = registry.get(event);
  if (handlers === undefined) {
    handlers = new Set();
    registry.set(event, handlers);
  }
  handlers.add(handler);
}

function unregister(event: string, handler: BackendEventHandler): void {
  registry.get(event)?.delete(handler);
}

/** Calls the handlers registered under the name, as they stood when delivery began. */
export function deliverBackendEvent(event: string, payload: unknown): void {
  const handlers = [...(registry.get(event) ?? [])];
  for (const handler of handlers) handler(payload);
}

function deferStop(stop: () => void): void {
  queueMicrotask(() => {
    try {
      void Promise.resolve(stop()).catch(() => undefined);
    } catch {
      // A listener that cannot be stopped is gone with the page anyway.
    }
  });
}

const shellRuntime: RuntimeImplementation = {
  openUrl(url) {
    // A link the core refuses simply does not open.
    void backendCommands.openUrl(url).catch(() => undefined);
  },
  onBackendEvent(event, handler) {
    register(event, handler);
    let cancelled = false;
    let stop: (() => void) | undefined;
    let listening: Promise<() => void>;
    try {
      listening = requireShell().listen(event, (received) => {
        if (!cancelled) handler(received.payload);
      });
    } catch {
      // Local delivery still reaches the handler; its unsubscribe must still work.
      listening = Promise.reject(new Error("listen failed"));
    }
    listening.then(
      (stopListening) => {
        if (cancelled) deferStop(stopListening);
        else stop = stopListening;
      },
      () => undefined,
    );
    return () => {
      unregister(event, handler);
      cancelled = true;
      if (stop !== undefined) {
        const kept = stop;
        stop = undefined;
        deferStop(kept);
      }
    };
  },
  setWindowBackground(red, green, blue) {
    const color: Rgba = [red, green, blue, 255];
    const shell = requireShell();
    void shell
      .invoke("shell:window|set_background_color", { color })
      .then(() => shell.invoke("shell:webview|set_background_color", { color }))
      .catch(() => undefined);
  },
};

const inertRuntime: RuntimeImplementation = {
  openUrl() {},
  onBackendEvent() {
    return () => {};
  },
  setWindowBackground() {},
};

function currentRuntime(): RuntimeImplementation {
  return runtimeKind() === "shell" ? shellRuntime : inertRuntime;
}

/** Runs an operation on the current runtime's implementation, answering the fallback if it throws. */
function callRuntime<T>(operation: (runtime: RuntimeImplementation) => T, fallback: T): T {
  try {
    return operation(currentRuntime());
  } catch {
    return fallback;
  }
}

const doNothing: Unsubscribe = () => {};

/** Opens a link through the core; every failure is swallowed. */
export function openUrl(url: string): void {
  callRuntime((runtime) => runtime.openUrl(url), undefined);
}

/** Subscribes a handler to a back-end event; answers its unsubscribe function. */
export function onBackendEvent(event: string, handler: BackendEventHandler): Unsubscribe {
  const unsubscribe = callRuntime((runtime) => runtime.onBackendEvent(event, handler), doNothing);
  return () => callRuntime(() => unsubscribe(), undefined);
}

/** Paints the window and the web view behind the page, at full opacity; failures are ignored. */
export function setWindowBackground(red: number, green: number, blue: number): void {
  callRuntime((runtime) => runtime.setWindowBackground(red, green, blue), undefined);
}
