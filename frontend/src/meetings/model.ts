import type { MeetingNote as MeetingRecord } from "../frame/bridge";
import { daysFromToday, longWeekday, parseDay, shortDate } from "../frame/dates";
import { meetingDisplayName } from "../frame/main/displayNames";
import type { PillTone } from "../controls";

// A project's meeting notes as the section holds them, and the groups the list shows them in.

export interface MeetingNote {
  id: string;
  projectId: string;
  title: string;
  /** The note's day, "YYYY-MM-DD"; empty when the core sent none. */
  date: string;
  createdAt: string;
  updatedAt: string;
}

const textOr = (value: unknown): string => (typeof value === "string" ? value : "");

// The list's cache entry is shared with the frame, which keeps the core's records as they came:
// every reader goes through this, and it reads its own output unchanged.
export function toMeetingNote(record: MeetingRecord | MeetingNote): MeetingNote {
  return {
    id: record.id,
    projectId: record.projectId,
    title: textOr(record.title),
    date: textOr(record.date).slice(0, 10),
    createdAt: textOr(record.createdAt),
    updatedAt: textOr(record.updatedAt),
  };
}

export type MeetingWhen = "upcoming" | "today" | "past";

export const MEETING_GROUPS: Record<MeetingWhen, { label: string; tone: PillTone }> = {
  upcoming: { label: "Upcoming", tone: "todo" },
  today: { label: "Today", tone: "doing" },
  past: { label: "Past", tone: "done" },
};

const GROUP_ORDER: readonly MeetingWhen[] = ["upcoming", "today", "past"];

/** Where a note's day falls beside today; days compare as their texts. */
export function meetingWhen(date: string, todayText: string): MeetingWhen {
  if (date < todayText) return "past";
  if (date === todayText) return "today";
  return "upcoming";
}

export interface MeetingGroup {
  when: MeetingWhen;
  notes: MeetingNote[];
}

/**
 * The notes by group, in the order upcoming, today, past, leaving out empty groups: the coming
 * ones soonest first, the past ones latest first, each keeping the core's order among equal days.
 */
export function groupMeetings(notes: readonly MeetingNote[], todayText: string): MeetingGroup[] {
  const byWhen: Record<MeetingWhen, MeetingNote[]> = { upcoming: [], today: [], past: [] };
  for (const note of notes) byWhen[meetingWhen(note.date, todayText)].push(note);
  const ascending = (a: MeetingNote, b: MeetingNote) =>
    a.date < b.date ? -1 : a.date > b.date ? 1 : 0;
  byWhen.upcoming.sort(ascending);
  byWhen.today.sort(ascending);
  byWhen.past.sort((a, b) => ascending(b, a));
  return GROUP_ORDER.filter((when) => byWhen[when].length > 0).map((when) => ({
    when,
    notes: byWhen[when],
  }));
}

/** The notes whose title (or "Untitled") holds the query, in any case; the query is not trimmed. */
export function filterMeetings(notes: readonly MeetingNote[], search: string): MeetingNote[] {
  const query = search.toLowerCase();
  if (query === "") return [...notes];
  return notes.filter((note) => meetingDisplayName(note).toLowerCase().includes(query));
}

/** "Today", "Yesterday", "Last Monday" for the week before, else "Mar 4"; an odd day as it is. */
export function meetingDayLabel(date: string, now: Date = new Date()): string {
  if (date.length < 10) return date;
  if (Number.isNaN(parseDay(date).getTime())) return date;
  const since = -daysFromToday(date, now);
  if (since === 0) return "Today";
  if (since === 1) return "Yesterday";
  if (since >= 2 && since <= 6) return `Last ${longWeekday(date)}`;
  return shortDate(date);
}

/** "Friday, March 14, 2025"; a day shorter than ten characters as it is. */
export function meetingLongDate(date: string): string {
  if (date.length < 10) return date;
  const day = parseDay(date);
  if (Number.isNaN(day.getTime())) return date;
  return day.toLocaleDateString(undefined, {
    weekday: "long",
    day: "numeric",
    month: "long",
    year: "numeric",
  });
}
