import type { OrdelinShell, ShellChannel } from "../shell";

export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown>;
}

type Answer = (cmd: string, args: Record<string, unknown>) => unknown;

export interface FakeShell {
  shell: OrdelinShell;
  calls: RecordedCall[];
  /** Channels created by the page, in order. */
  channels: ShellChannel[];
  /** Listeners asked for through listen(), with what the test can do to them. */
  listens: { event: string; deliver: (payload: unknown) => void; stopped: boolean }[];
  /** Holds back the answer of every listen() until release() is called. */
  holdListens(): { release(): void };
  remove(): void;
}

/**
 * Installs a stand-in for the shell's injected object on window. `answer` decides each command's
 * answer: a returned value resolves the call, a thrown value rejects it.
 */
export function installFakeShell(answer: Answer = () => null): FakeShell {
  const calls: RecordedCall[] = [];
  const channels: ShellChannel[] = [];
  const listens: FakeShell["listens"] = [];
  let held: (() => void)[] | undefined;
  let nextChannel = 1;

  class Channel implements ShellChannel {
    readonly id = nextChannel++;
    onmessage: (message: unknown) => void = () => {};
    constructor() {
      channels.push(this);
    }
    toJSON(): string {
      return `__CHANNEL__:${this.id}`;
    }
  }

  const shell: OrdelinShell = {
    invoke(cmd, args = {}) {
      calls.push({ cmd, args });
      try {
        return Promise.resolve(answer(cmd, args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    transformCallback: () => 0,
    Channel,
    listen(event, handler) {
      const id = listens.length + 1;
      const entry = {
        event,
        stopped: false,
        deliver: (payload: unknown) => handler({ event, id, payload }),
      };
      listens.push(entry);
      const stop = () => {
        entry.stopped = true;
      };
      if (held === undefined) return Promise.resolve(stop);
      return new Promise((resolve) => held!.push(() => resolve(stop)));
    },
    emit: () => Promise.resolve(),
  };
  window.__ordelin = shell;
  return {
    shell,
    calls,
    channels,
    listens,
    holdListens() {
      held = [];
      return {
        release() {
          const pending = held ?? [];
          held = undefined;
          for (const resolve of pending) resolve();
        },
      };
    },
    remove() {
      delete window.__ordelin;
    },
  };
}
