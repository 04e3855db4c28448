import { installFakeShell, type FakeShell } from "../../bridge/testing/fakeShell";

type Handler = (args: Record<string, unknown>) => unknown;

export interface CommandShell {
  /** Every command sent, in order, with its arguments. */
  calls: FakeShell["calls"];
  /** The channels handed to the core, newest last. */
  channels: FakeShell["channels"];
  /** Answers a command: a handler's value resolves the call, a thrown value rejects it. */
  answer(cmd: string, handler: Handler): void;
  commandsNamed(cmd: string): Record<string, unknown>[];
}

/**
 * The stand-in shell with one answer per command name, as screen tests set them up. A command
 * without an answer rejects the way the core refuses an unknown name. Install it before the first
 * command: the page decides once whether it runs in the shell.
 */
export function installCommandShell(): CommandShell {
  const handlers = new Map<string, Handler>();
  const fake = installFakeShell((cmd, args) => {
    const handler = handlers.get(cmd);
    if (!handler) throw `Command ${cmd} not found`;
    return handler(args);
  });
  return {
    calls: fake.calls,
    channels: fake.channels,
    answer: (cmd, handler) => void handlers.set(cmd, handler),
    commandsNamed: (cmd) => fake.calls.filter((call) => call.cmd === cmd).map((call) => call.args),
  };
}
