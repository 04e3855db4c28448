import type { Deadline } from "./model";

/** What keeps a deadline from being saved or created, in the words the user sees. */
export function deadlineProblem({ name, date }: { name: string; date: string }): string | null {
  if (name.trim() === "") return "A deadline needs a name.";
  if (date === "") return "A deadline needs a date.";
  return null;
}

export function deadlineMatches(deadline: Deadline, query: string): boolean {
  const q = query.toLowerCase();
  return (
    q === "" ||
    deadline.name.toLowerCase().includes(q) ||
    deadline.description.toLowerCase().includes(q)
  );
}

/**
 * The matching deadlines in two groups: open ones in list order (date ascending), done ones
 * latest first.
 */
export function deadlineGroups(
  deadlines: readonly Deadline[],
  query: string,
): { open: Deadline[]; done: Deadline[] } {
  const matching = deadlines.filter((d) => deadlineMatches(d, query));
  return {
    open: matching.filter((d) => !d.done),
    done: matching.filter((d) => d.done).reverse(),
  };
}

export const deadlineTitle = (deadline: { name: string }) => deadline.name || "Untitled";
