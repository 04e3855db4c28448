import { joinClasses } from "../frame/shared/classes";
import { REMINDER_FILTER_LABELS, REMINDER_FILTERS, type ReminderFilter } from "./model";

export function ReminderFilterBar({
  filters,
  toggleFilter,
  counts,
}: {
  filters: ReadonlySet<ReminderFilter>;
  toggleFilter: (filter: ReminderFilter) => void;
  counts: Readonly<Record<ReminderFilter, number>>;
}) {
  return (
    <div className="flex shrink-0 items-center rounded-md border border-neutral-800 p-0.5">
      {REMINDER_FILTERS.map((filter) => (
        <button
          key={filter}
          type="button"
          aria-pressed={filters.has(filter)}
          onClick={() => toggleFilter(filter)}
          className={joinClasses(
            "whitespace-nowrap rounded px-2 py-0.5 text-xs",
            filters.has(filter)
              ? "bg-neutral-700 text-neutral-100"
              : "text-neutral-500 hover:text-neutral-300",
          )}
        >
          {REMINDER_FILTER_LABELS[filter]} ({counts[filter]})
        </button>
      ))}
    </div>
  );
}
