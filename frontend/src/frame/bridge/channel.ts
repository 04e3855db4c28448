import { backendCommands } from "./commands";
import { deliverBackendEvent } from "./runtime";
import { requireShell } from "./shell";
import type { MigrationEvent } from "./models";

/**
 * Runs the data steps, re-delivering each message of the run's channel by name to the handlers
 * registered with onBackendEvent. Resolves with nothing once the core answers.
 */
export async function runMigrationOverChannel(): Promise<void> {
  const shell = requireShell();
  const channel = new shell.Channel();
  channel.onmessage = (message: unknown) => {
    const event = message as MigrationEvent;
    deliverBackendEvent(event.name, "payload" in event ? event.payload : null);
  };
  await backendCommands.runMigration(channel);
}
