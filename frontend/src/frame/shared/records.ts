/**
 * A cached list with a record the core has just made or changed: in place of the entry of its id,
 * else last. A fetch begun after the core wrote the record can land before the command's answer is
 * applied, and appending blindly would then show the record twice.
 */
export function withRecord<T extends { id: string }>(
  list: readonly T[] | undefined,
  record: T,
): T[] {
  const entries = list ?? [];
  if (!entries.some((entry) => entry.id === record.id)) return [...entries, record];
  return entries.map((entry) => (entry.id === record.id ? record : entry));
}
