import type { Deadline } from "./model";

/** What keeps a deadline from being saved or created, in the words the user sees. */
export function deadlineProblem({ name, date }: { name: string; date: string }): string | null {
  if (name.trim() === "") return "A deadline needs a name.";
  if (date === "") return "A deadline needs a date.";
  return null;
}

// A deadline's name and description in lower case, folded once per record: a list read again
// brings new records, so a record's text never changes under its entry.
const folded = new WeakMap<Deadline, readonly [string, string]>();

function foldedText(deadline: Deadline): readonly [string, string] {
  let text = folded.get(deadline);
  if (text === undefined) {
    text = [deadline.name.toLowerCase(), deadline.description.toLowerCase()];
    folded.set(deadline, text);
  }
  return text;
}

/** The deadline's name or description holds the query, in any case. */
export function deadlineMatches(deadline: Deadline, query: string): boolean {
  return foldedMatch(deadline, query.toLowerCase());
}

function foldedMatch(deadline: Deadline, folded: string): boolean {
  if (folded === "") return true;
  const [name, description] = foldedText(deadline);
  return name.includes(folded) || description.includes(folded);
}

export interface DeadlineGroups {
  open: Deadline[];
  done: Deadline[];
}

/**
 * The matching deadlines in two groups: open ones in list order (date ascending), done ones
 * latest first.
 */
export function deadlineGroups(deadlines: readonly Deadline[], query: string): DeadlineGroups {
  return groupsOf(deadlines.filter((d) => deadlineMatches(d, query)));
}

function groupsOf(matching: readonly Deadline[]): DeadlineGroups {
  return {
    open: matching.filter((d) => !d.done),
    done: matching.filter((d) => d.done).reverse(),
  };
}

/**
 * `deadlineGroups` for a list searched as the user types: a query that extends the last one over
 * the same list looks only among the deadlines the last one matched, since whatever holds the
 * longer text holds the shorter.
 */
export function deadlineSearch(): (
  deadlines: readonly Deadline[],
  query: string,
) => DeadlineGroups {
  let last: {
    deadlines: readonly Deadline[];
    folded: string;
    matching: readonly Deadline[];
  } | null = null;
  return (deadlines, query) => {
    const q = query.toLowerCase();
    const from =
      last !== null && last.deadlines === deadlines && q.startsWith(last.folded)
        ? last.matching
        : deadlines;
    const matching = q === "" ? deadlines : from.filter((d) => foldedMatch(d, q));
    last = { deadlines, folded: q, matching };
    return groupsOf(matching);
  };
}

export const deadlineTitle = (deadline: { name: string }) => deadline.name || "Untitled";
