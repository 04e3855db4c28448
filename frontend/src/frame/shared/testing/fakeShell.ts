import type { OrdelinShell, ShellChannel } from '../../bridge';

type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeShell {
  /** Every command sent, in order, with its arguments. */
  calls: { cmd: string; args: Record<string, unknown> }[];
  /** Answers a command: a handler's value resolves the call, a thrown value rejects it. */
  answer(cmd: string, handler: Handler): void;
  /** The channels handed to the core, newest last. */
  channels: ShellChannel[];
  commandsNamed(cmd: string): Record<string, unknown>[];
}

/**
 * Stands in for the desktop shell's injected object, so the page's guarded services send their
 * commands here. Install it before the first command: the page decides once whether it runs in
 * the shell. A command without an answer rejects the way the core refuses an unknown name.
 */
export function installFakeShell(): FakeShell {
  const handlers = new Map<string, Handler>();
  let nextChannel = 1;
  const fake: FakeShell = {
    calls: [],
    channels: [],
    answer(cmd, handler) {
      handlers.set(cmd, handler);
    },
    commandsNamed(cmd) {
      return fake.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
    },
  };
  class Channel implements ShellChannel {
    readonly id = nextChannel++;
    onmessage: (message: unknown) => void = () => {};
    constructor() {
      fake.channels.push(this);
    }
  }
  const shell: OrdelinShell = {
    invoke(cmd, args = {}) {
      fake.calls.push({ cmd, args });
      const handler = handlers.get(cmd);
      if (!handler) return Promise.reject(`Command ${cmd} not found`);
      try {
        return Promise.resolve(handler(args));
      } catch (reason) {
        return Promise.reject(reason);
      }
    },
    transformCallback: () => 0,
    Channel,
    listen: () => Promise.resolve(() => {}),
    emit: () => Promise.resolve(),
  };
  window.__ordelin = shell;
  return fake;
}
