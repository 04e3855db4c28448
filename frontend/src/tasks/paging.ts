// Long columns and buckets draw their tasks a page at a time: a drawn card is a sortable item of
// the drag library, and thousands of them at once take seconds to draw and to pick one up.

/** How many cards a "To do" or "Doing" column draws at first, and any long column or bucket per
 * page after its first. */
export const TASK_PAGE = 50;

/**
 * How many of `total` tasks are drawn when `limit` were asked for: never more than there are,
 * and always enough to hold the opened task (at `openedIndex`, or -1).
 */
export function pagedCount(total: number, limit: number, openedIndex: number): number {
  return Math.min(total, Math.max(limit, openedIndex + 1));
}

/** What the "Show more" line reveals: the next page, or what is left when that is less. */
export function nextPageSize(total: number, shown: number, page: number = TASK_PAGE): number {
  return Math.min(page, total - shown);
}
