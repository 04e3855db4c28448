import type { QueryClient } from "@tanstack/react-query";
import { withRecord } from "../../frame/shared/records";

// A record made on the spot joins its list at once, so the next menu or screen shows it before
// the list is read again.

export function addToCache<T extends { id: string }>(
  client: QueryClient,
  listKey: readonly unknown[],
  itemKey: readonly unknown[],
  record: T,
): void {
  client.setQueryData<T[]>(listKey, (list) => withRecord(list, record));
  client.setQueryData(itemKey, record);
  void client.invalidateQueries({ queryKey: listKey, exact: true });
}
