import { runtimeKind } from "./runtime";

export const NO_BACKEND_TEXT = "no backend (the app is not running in its shell)";

type Operations = Record<string, (...args: never[]) => unknown>;

/**
 * Wraps a service's operations so that outside the shell each one rejects, asynchronously and
 * without sending anything, with the service's one refusal error.
 */
export function guardService<T extends Operations>(name: string, operations: T): T {
  const refusal = new Error(`${name}: ${NO_BACKEND_TEXT}`);
  const guarded: Record<string, unknown> = {};
  for (const key of Object.keys(operations)) {
    const operation = operations[key] as (...args: unknown[]) => unknown;
    guarded[key] = (...args: unknown[]) => {
      if (runtimeKind() !== "shell") return Promise.reject(refusal);
      try {
        return operation(...args);
      } catch (error) {
        return Promise.reject(error);
      }
    };
  }
  return guarded as T;
}
