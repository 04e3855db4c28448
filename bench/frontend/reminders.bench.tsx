// The reminders screen over 5,000 reminders and the deadlines screen over 2,000 deadlines.
// Reminders draw a page of cards per group whatever their number: a first render, and a first
// render with one page of "Show more" in the Upcoming group, each beside the same screen over 140
// reminders, which draws the same cards. Deadlines draw every open card: a first render, and one
// with the Done group opened, each beside a bare list of the same cards' texts.
// Run by hand: bench/frontend/run reminders

import { cleanup, fireEvent, render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { afterAll, bench, describe } from "vitest";
import { queryKeys } from "../../frontend/src/frame/bridge";
import {
  daysFromToday,
  dueLabel,
  formatDay,
  mediumDate,
} from "../../frontend/src/frame/dates";
import {
  initialNavigationState,
  useNavigation,
} from "../../frontend/src/frame/navigation";
import { installCommandShell } from "../../frontend/src/frame/shared/testing/commandShell";
import { DeadlinesScreen } from "../../frontend/src/deadlines/DeadlinesScreen";
import type { Deadline, Reminder } from "../../frontend/src/deadlines/model";
import { toDeadline } from "../../frontend/src/deadlines/model";
import { deadlineRecord } from "../../frontend/src/deadlines/testRecords";
import { RemindersScreen } from "../../frontend/src/reminders/RemindersScreen";

const REMINDERS = 5_000;
const DEADLINES = 2_000;
const HOUR = 3_600_000;
const now = Date.now();
const projects = Array.from({ length: 10 }, (_, i) => ({
  id: `p${i}`,
  name: `Project ${i}`,
  imageDataUrl: "",
  deadlineId: null,
  sections: [],
  createdAt: "",
  updatedAt: "",
}));

type Kind = "overdue" | "due" | "upcoming" | "dismissed";

function reminder(i: number, kind: Kind): Reminder {
  const hours =
    kind === "overdue"
      ? -(1 + (i % 500))
      : kind === "due"
        ? 1 + (i % 160)
        : 200 + ((i * 7) % 9_000);
  return {
    id: `r${i}`,
    projectId: i % 3 === 0 ? null : `p${i % 10}`,
    contextId: null,
    contextType: null,
    message: `Reminder ${i} ${i % 2 === 0 ? "call" : "send"} the numbers`,
    triggerAt: new Date(now + hours * HOUR).toISOString(),
    dismissed: kind === "dismissed",
    createdAt: "2030-01-01T00:00:00Z",
  };
}
// One in ten overdue, one in ten due within the 7-day window, one in ten dismissed, the rest
// upcoming over the next year.
const kindOf = (i: number): Kind =>
  (["overdue", "due", "dismissed"][i % 10] as Kind | undefined) ?? "upcoming";
const reminders = Array.from({ length: REMINDERS }, (_, i) =>
  reminder(i, kindOf(i)),
);
// 45 overdue, 45 due, 45 upcoming and 5 dismissed: every shown group still holds two pages.
const fewReminders = Array.from({ length: 140 }, (_, i) =>
  reminder(
    i,
    i < 135 ? (["overdue", "due", "upcoming"] as const)[i % 3] : "dismissed",
  ),
);

function dayFromToday(offset: number): string {
  const date = new Date(now);
  date.setDate(date.getDate() + offset);
  return `${formatDay(date)}T00:00:00Z`;
}
// In date order, as the core lists them; one in five done.
const deadlines: Deadline[] = Array.from({ length: DEADLINES }, (_, i) =>
  toDeadline(
    deadlineRecord({
      id: `d${i}`,
      name: `Deadline ${i} ${i % 2 === 0 ? "launch" : "review"}`,
      date: dayFromToday(i - 100),
      description: i % 3 === 0 ? `What must be ready for deadline ${i}` : "",
      done: i % 5 === 0,
    }),
  ),
);

const shell = installCommandShell();
shell.answer("get_due_windows", () => ({ reminderDays: 7, deadlineDays: 7 }));
shell.answer("list_reminders", () => reminders);
shell.answer("list_projects", () => projects);
shell.answer("list_deadlines", () => deadlines);
shell.answer("list_all_deadlines", () => deadlines);
shell.answer("find_deadline_references", () => []);

function client(list: {
  reminders?: Reminder[];
  deadlines?: Deadline[];
}): QueryClient {
  const queries = new QueryClient({
    defaultOptions: { queries: { staleTime: Infinity, retry: false } },
  });
  queries.setQueryData(queryKeys.dueWindows(), {
    reminderDays: 7,
    deadlineDays: 7,
  });
  queries.setQueryData(queryKeys.projects(), projects);
  if (list.reminders)
    queries.setQueryData(queryKeys.allReminders(), list.reminders);
  if (list.deadlines)
    queries.setQueryData(queryKeys.deadlines("p1"), list.deadlines);
  return queries;
}

const cardCount = (root: Element) =>
  root.querySelectorAll("[aria-pressed]").length;

function showReminders(list: Reminder[]) {
  useNavigation.setState({
    ...initialNavigationState(),
    selectedSection: "reminders",
  });
  const view = render(
    <QueryClientProvider client={client({ reminders: list })}>
      <RemindersScreen />
    </QueryClientProvider>,
  );
  // Overdue, Due and Upcoming, a page each.
  if (cardCount(view.container) !== 60)
    throw new Error(`${cardCount(view.container)} cards`);
  return view;
}

function showMore(view: ReturnType<typeof render>) {
  const upcoming = view.container.querySelector(
    'section[aria-label="Upcoming"]',
  )!;
  const more = [...upcoming.querySelectorAll("button")].find((b) =>
    b.textContent!.startsWith("Show 20 more"),
  );
  if (!more) throw new Error("no Show more");
  fireEvent.click(more);
  if (cardCount(upcoming) !== 40)
    throw new Error(`${cardCount(upcoming)} upcoming cards`);
}

afterAll(() => cleanup());

describe("reminders screen with 5,000 reminders, first render", () => {
  bench(
    "first render",
    () => {
      showReminders(reminders).unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );

  bench(
    "floor: the same screen over 140 reminders",
    () => {
      showReminders(fewReminders).unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );
});

describe("reminders screen with 5,000 reminders, one page of Show more", () => {
  bench(
    "first render and one page of Show more",
    () => {
      const view = showReminders(reminders);
      showMore(view);
      view.unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );

  bench(
    "floor: the same over 140 reminders",
    () => {
      const view = showReminders(fewReminders);
      showMore(view);
      view.unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );
});

const open = deadlines.filter((d) => !d.done);
const done = deadlines.filter((d) => d.done).reverse();

function showDeadlines() {
  useNavigation.setState({
    ...initialNavigationState(),
    selectedProjectId: "p1",
    selectedSection: "deadlines",
  });
  const view = render(
    <QueryClientProvider client={client({ deadlines })}>
      <DeadlinesScreen projectId="p1" />
    </QueryClientProvider>,
  );
  if (cardCount(view.container) !== open.length)
    throw new Error("open cards missing");
  return view;
}

// The least a list of these cards must draw: a button per deadline with its texts.
function BareDeadlines({ list }: { list: Deadline[] }) {
  return (
    <ul>
      {list.map((deadline) => (
        <li key={deadline.id}>
          <button type="button" aria-label={deadline.name} aria-pressed={false}>
            <span>{mediumDate(deadline.date)}</span>
            <span>
              {deadline.done ? "Done" : dueLabel(daysFromToday(deadline.date))}
            </span>
            <span>{deadline.name}</span>
            {deadline.description !== "" && <span>{deadline.description}</span>}
          </button>
        </li>
      ))}
    </ul>
  );
}

describe("deadlines screen with 2,000 deadlines, first render", () => {
  bench(
    "first render",
    () => {
      showDeadlines().unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );

  bench(
    "floor: a bare list of the open cards' texts",
    () => {
      render(<BareDeadlines list={open} />).unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );
});

describe("deadlines screen with 2,000 deadlines, the Done group opened", () => {
  bench(
    "first render and the Done group opened",
    () => {
      const view = showDeadlines();
      const toggle = view.container.querySelector("button[aria-expanded]")!;
      fireEvent.click(toggle);
      if (cardCount(view.container) !== DEADLINES)
        throw new Error("done cards missing");
      view.unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );

  bench(
    "floor: a bare list of every card's texts",
    () => {
      render(<BareDeadlines list={[...open, ...done]} />).unmount();
    },
    { iterations: 20, warmupIterations: 2 },
  );
});
