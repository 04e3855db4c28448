/** Display text of a failure: an error's message, else the value as text (the core's error text). */
export function errorText(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}
