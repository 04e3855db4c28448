import { useRef, useState, type FocusEvent, type KeyboardEvent } from "react";
import { Calendar as CalendarIcon, ChevronLeft, ChevronRight } from "lucide-react";
import {
  Button,
  Calendar,
  CalendarCell,
  CalendarGrid,
  DateInput,
  DatePicker,
  DateSegment,
  Dialog,
  Group,
  Heading,
  Popover,
} from "react-aria-components";
import {
  CalendarDate,
  CalendarDateTime,
  parseDate,
  parseDateTime,
  type DateValue,
} from "@internationalized/date";

// The calendar's two month steps.
const CALENDAR_STEP =
  "rounded p-1 text-neutral-400 outline-none hover:text-neutral-100 focus-visible:ring-1 focus-visible:ring-edge";

// The years a person plans in; a date outside them is a slip of the keyboard (the year 1, 20266).
export const FIRST_PLANNED_YEAR = 1900;
export const LAST_PLANNED_YEAR = 2199;
export const OUT_OF_YEARS = `Pick a date from ${FIRST_PLANNED_YEAR} to ${LAST_PLANNED_YEAR}`;

/** Whether a "YYYY-MM-DD…" text lies in the years a person plans in. */
export function inPlannedYears(text: string): boolean {
  const year = Number(text.slice(0, 4));
  return /^\d{4}-/.test(text) && year >= FIRST_PLANNED_YEAR && year <= LAST_PLANNED_YEAR;
}

function parsed(value: string, withTime: boolean): DateValue | null {
  try {
    return withTime ? parseDateTime(value) : parseDate(value);
  } catch {
    return null;
  }
}

// The text of a picked value: "YYYY-MM-DD", or "YYYY-MM-DDTHH:mm" with its time, as the web
// view's own date and date-time inputs gave it.
function textOf(value: DateValue, withTime: boolean): string {
  const day = new CalendarDate(value.year, value.month, value.day).toString();
  if (!withTime) return day;
  const at = value as CalendarDateTime;
  const two = (n: number) => String(n).padStart(2, "0");
  return `${day}T${two(at.hour ?? 0)}:${two(at.minute ?? 0)}`;
}

// Marks the calendar, which opens outside the field: a host popover counts a click in it as one
// of its own.
const CALENDAR_ATTRIBUTE = "data-date-calendar";

/** Whether `target` lies in a date field's open calendar. */
export function isInsideDateCalendar(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(`[${CALENDAR_ATTRIBUTE}]`) !== null;
}

export interface DateFieldProps {
  /** The field's accessible name. */
  label: string;
  /** "YYYY-MM-DD" (or "YYYY-MM-DDTHH:mm" with `withTime`), "" for none. */
  value: string;
  /** The text of a whole date in the planned years, "" when it is cleared or outside them. */
  onChange: (value: string) => void;
  withTime?: boolean;
  /** The earliest and latest days the calendar and arrows offer, as "YYYY-MM-DD"; the owner
   * judges a typed day outside them. */
  min?: string;
  max?: string;
  id?: string;
  className?: string;
  autoFocus?: boolean;
  /** Tells the owner only of a whole date (on Enter, on leaving the field, or on a calendar pick),
   * never of each segment as it is typed: for an owner that acts on the date at once. */
  wholeDateOnly?: boolean;
  /** Called once the focus has left the field (after the date it held was told). */
  onLeave?: () => void;
  /** Keys pressed in the field (not in its calendar), before its segments take them: an owner's
   * Enter and Escape. */
  onKeyDown?: (event: KeyboardEvent) => void;
}

/**
 * A date (or date and time) typed segment by segment in the platform's locale, changed with the
 * arrows, or picked from a calendar; the year always shows. A date outside the years a person
 * plans in is refused with a text saying so.
 */
export function DateField({
  label,
  value,
  onChange,
  withTime = false,
  min,
  max,
  id,
  className,
  autoFocus,
  wholeDateOnly = false,
  onLeave,
  onKeyDown,
}: DateFieldProps) {
  // A date typed outside the years stays on show, with the text, while the owner holds none.
  const [refused, setRefused] = useState<DateValue | null>(null);
  // What is typed and not yet told (`wholeDateOnly`); undefined while the field shows the owner's.
  const [draft, setDraft] = useState<DateValue | null | undefined>(undefined);
  const pending = useRef<DateValue | null | undefined>(undefined);
  const calendarOpen = useRef(false);
  const outside = refused !== null && value === "";
  const first = `${FIRST_PLANNED_YEAR}-01-01`;
  const last = `${LAST_PLANNED_YEAR}-12-31`;
  const lowest = parseDate(min !== undefined && min > first ? min : first);
  const highest = parseDate(max !== undefined && max < last ? max : last);

  const tell = (picked: DateValue | null) => {
    if (picked === null) {
      setRefused(null);
      onChange("");
      return;
    }
    const text = textOf(picked, withTime);
    const fits = inPlannedYears(text);
    setRefused(fits ? null : picked);
    onChange(fits ? text : "");
  };
  const tellPending = () => {
    const typed = pending.current;
    if (typed === undefined) return;
    pending.current = undefined;
    setDraft(undefined);
    tell(typed);
  };
  // Heard on their way down: the segments keep the keys they handle (Enter among them) to
  // themselves.
  const keys = (event: KeyboardEvent) => {
    if (wholeDateOnly && event.key === "Enter") tellPending();
    if (!isInsideDateCalendar(event.target)) onKeyDown?.(event);
  };
  const left = (event: FocusEvent) => {
    const to = event.relatedTarget;
    if (to instanceof Node && event.currentTarget.contains(to)) return;
    if (isInsideDateCalendar(to)) return;
    tellPending();
    onLeave?.();
  };

  const shown = draft !== undefined ? draft : outside ? refused : parsed(value, withTime);
  return (
    <div className="flex min-w-0 flex-col gap-1" onKeyDownCapture={keys} onBlur={left}>
      <DatePicker
        id={id}
        aria-label={label}
        autoFocus={autoFocus}
        value={shown}
        granularity={withTime ? "minute" : "day"}
        minValue={lowest}
        maxValue={highest}
        shouldForceLeadingZeros
        onOpenChange={(open) => (calendarOpen.current = open)}
        onChange={(picked) => {
          if (!wholeDateOnly) {
            tell(picked);
            return;
          }
          pending.current = picked;
          setDraft(picked);
          // A day picked from the calendar is whole at once.
          if (calendarOpen.current) tellPending();
        }}
        className="min-w-0"
      >
        <Group
          data-date-field={label}
          className={`flex min-w-0 items-center gap-1 rounded-md bg-neutral-800 px-2 py-1 text-neutral-200 focus-within:ring-1 focus-within:ring-edge ${className ?? "text-xs"}`}
        >
          <DateInput className="flex min-w-0 flex-1 tabular-nums">
            {(segment) => (
              <DateSegment
                segment={segment}
                className="rounded px-px text-neutral-200 outline-none focus:bg-primary focus:text-primary-foreground data-[placeholder]:text-neutral-500 data-[type=literal]:whitespace-pre data-[type=literal]:px-0 data-[type=literal]:text-neutral-500"
              />
            )}
          </DateInput>
          <Button className="shrink-0 rounded p-0.5 text-neutral-400 outline-none hover:text-neutral-100 focus-visible:ring-1 focus-visible:ring-edge">
            <CalendarIcon aria-hidden className="h-3.5 w-3.5" />
          </Button>
        </Group>
        {/* Above every layer that holds a date field (a form over a thread panel, a menu of the
            New button); below the search palette. */}
        <Popover
          {...{ [CALENDAR_ATTRIBUTE]: "" }}
          className="z-[160] rounded-lg border border-neutral-700 bg-raised p-2 shadow-lg"
        >
          <Dialog aria-label={label} className="outline-none">
            <Calendar className="text-xs text-neutral-200">
              <header className="mb-1 flex items-center gap-1">
                <Button slot="previous" className={CALENDAR_STEP}>
                  <ChevronLeft aria-hidden className="h-3.5 w-3.5" />
                </Button>
                <Heading className="flex-1 text-center text-xs font-medium" />
                <Button slot="next" className={CALENDAR_STEP}>
                  <ChevronRight aria-hidden className="h-3.5 w-3.5" />
                </Button>
              </header>
              <CalendarGrid className="border-separate border-spacing-0.5">
                {(date) => (
                  <CalendarCell
                    date={date}
                    className="flex h-7 w-7 items-center justify-center rounded outline-none hover:bg-neutral-800 focus-visible:ring-1 focus-visible:ring-edge data-[disabled]:text-neutral-600 data-[outside-month]:text-neutral-600 data-[selected]:bg-primary data-[selected]:text-primary-foreground"
                  />
                )}
              </CalendarGrid>
            </Calendar>
          </Dialog>
        </Popover>
      </DatePicker>
      {outside && (
        <p role="alert" className="text-2xs text-red-400">
          {OUT_OF_YEARS}
        </p>
      )}
    </div>
  );
}
