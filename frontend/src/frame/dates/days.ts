// Calendar days are the user's local days. A text that starts "YYYY-MM-DD" names that day whatever
// follows it; instants sent to the core carry their local UTC offset.

const DAY_PREFIX = /^(\d{4})-(\d{2})-(\d{2})/;
const EXACT_DAY = /^\d{4}-\d{2}-\d{2}$/;
const MS_PER_DAY = 86_400_000;

const pad = (value: number, width = 2) => String(value).padStart(width, "0");

/** Local midnight of a day; month is 1-based and out-of-range values roll over. */
export function localDay(year: number, month: number, day: number): Date {
  // Set in one step from a fixed date, so that years below 100 are taken literally.
  const date = new Date(2000, 0, 1);
  date.setFullYear(year, month - 1, day);
  return date;
}

/** "YYYY-MM-DD" of the date's local calendar day. */
export function formatDay(date: Date): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** The local day a text names; an unreadable text gives an invalid date. */
export function parseDay(text: string): Date {
  const match = DAY_PREFIX.exec(text);
  if (match) return localDay(Number(match[1]), Number(match[2]), Number(match[3]));
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return date;
  return localDay(date.getFullYear(), date.getMonth() + 1, date.getDate());
}

/** Exactly "YYYY-MM-DD", naming a day that exists. */
export function isValidDay(text: string): boolean {
  if (!EXACT_DAY.test(text)) return false;
  const [year, month, day] = text.split("-").map(Number) as [number, number, number];
  const date = localDay(year, month, day);
  return date.getFullYear() === year && date.getMonth() + 1 === month && date.getDate() === day;
}

/** The day text of any day or instant text, as written (no time-zone shift). */
export function normalizeDay(text: string): string {
  return formatDay(parseDay(text));
}

/** The local day on which an instant falls. */
export function dayOfInstant(value: string | number): string {
  return formatDay(new Date(value));
}

/** Timestamp of the day a text names, for sorting. */
export function dayTime(text: string): number {
  return parseDay(text).getTime();
}

export function today(): string {
  return formatDay(new Date());
}

// Days counted on UTC midnights of the local fields, so a 23- or 25-hour day is still one day.
function dayNumber(date: Date): number {
  return Date.UTC(date.getFullYear(), date.getMonth(), date.getDate());
}

/** Whole days from now's local day to the day a text names: negative in the past, 0 today. */
export function daysFromToday(text: string, now: Date = new Date()): number {
  return Math.round((dayNumber(parseDay(text)) - dayNumber(now)) / MS_PER_DAY);
}

export function isOverdue(text: string, now: Date = new Date()): boolean {
  return daysFromToday(text, now) < 0;
}

/** "YYYY-MM-DDTHH:MM:SS+hh:mm" of the date's local time, always with its offset. */
export function instantWithOffset(date: Date): string {
  const offset = -date.getTimezoneOffset();
  const sign = offset >= 0 ? "+" : "-";
  const minutes = Math.round(Math.abs(offset));
  const time = `${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
  return `${formatDay(date)}T${time}${sign}${pad(Math.floor(minutes / 60))}:${pad(minutes % 60)}`;
}

export function nowWithOffset(): string {
  return instantWithOffset(new Date());
}

/** Local midnight of a bare day text, with that day's own offset. */
export function dayStartWithOffset(dayText: string): string {
  const [year, month, day] = dayText.split("-").map(Number) as [number, number, number];
  return instantWithOffset(localDay(year, month, day));
}

// One formatter per label, made at its first use: the engine builds a new one for every
// toLocaleDateString call, which costs about as much as drawing the card that shows the date. The
// formatter writes the day's own calendar date in UTC, so the time zone it would otherwise keep
// from its making never shifts the day.
const label = (options: Intl.DateTimeFormatOptions) => {
  let format: Intl.DateTimeFormat | undefined;
  return (text: string) => {
    const day = parseDay(text);
    // A formatter refuses an invalid date, which the date's own method names.
    if (Number.isNaN(day.getTime())) return day.toLocaleDateString(undefined, options);
    format ??= new Intl.DateTimeFormat(undefined, { ...options, timeZone: "UTC" });
    return format.format(Date.UTC(day.getFullYear(), day.getMonth(), day.getDate()));
  };
};

/** "May 1" */
export const shortDate = label({ month: "short", day: "numeric" });
/** "May 1, 2024" */
export const mediumDate = label({ month: "short", day: "numeric", year: "numeric" });
/** "Wednesday, May 1" */
export const weekdayDayMonth = label({ weekday: "long", day: "numeric", month: "short" });
/** "Wednesday, May 1, 2024" */
export const fullDate = label({ weekday: "long", year: "numeric", month: "long", day: "numeric" });
/** "May 2024" */
export const monthYear = label({ month: "long", year: "numeric" });
/** "Wed" */
export const shortWeekday = label({ weekday: "short" });
/** "Wednesday" */
export const longWeekday = label({ weekday: "long" });

/** "3d overdue", "Due today", "Tomorrow", "5d left". */
export function dueLabel(days: number): string {
  if (days < 0) return `${Math.abs(days)}d overdue`;
  if (days === 0) return "Due today";
  if (days === 1) return "Tomorrow";
  return `${days}d left`;
}
