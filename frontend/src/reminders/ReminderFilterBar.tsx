import { joinClasses } from "../frame/shared/classes";
import { REMINDER_FILTER_LABELS, REMINDER_FILTERS, type ReminderFilter } from "./model";

export function ReminderFilterBar({
  filters,
  toggleFilter,
  counts,
}: {
  filters: ReadonlySet<ReminderFilter>;
  toggleFilter: (filter: ReminderFilter) => void;
  /** Null while the reminders are not read: a zero would say there are none. */
  counts: Readonly<Record<ReminderFilter, number>> | null;
}) {
  return (
    // In a narrow window the bar scrolls sideways rather than run over the header's title.
    <div className="flex min-w-0 items-center overflow-x-auto rounded-md border border-neutral-800 p-0.5 [scrollbar-width:none] [&::-webkit-scrollbar]:hidden">
      {REMINDER_FILTERS.map((filter) => (
        <button
          key={filter}
          type="button"
          data-ring="inside"
          aria-pressed={filters.has(filter)}
          onClick={() => toggleFilter(filter)}
          className={joinClasses(
            "shrink-0 whitespace-nowrap rounded px-1.5 py-0.5 text-xs",
            filters.has(filter)
              ? "bg-neutral-700 text-neutral-100"
              : "text-neutral-500 hover:text-neutral-300",
          )}
        >
          {REMINDER_FILTER_LABELS[filter]}
          {counts !== null && ` (${counts[filter]})`}
        </button>
      ))}
    </div>
  );
}
