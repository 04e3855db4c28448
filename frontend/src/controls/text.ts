// Text helpers shared by the section screens.

import { monthYear } from "../frame/dates";

export { inlineText, firstTextLine, isInlineNode } from "./richText";

export interface StandupDayEntry {
  day: string | null;
  rawDay?: string;
}

export function dayOrRaw(entry: StandupDayEntry, format: (day: string) => string): string {
  if (entry.day !== null) return format(entry.day);
  return entry.rawDay || "Date unreadable";
}

export interface MonthGroup<E extends StandupDayEntry> {
  key: string;
  label: string;
  entries: E[];
}

export function groupByMonth<E extends StandupDayEntry>(entries: readonly E[]): MonthGroup<E>[] {
  const dated = entries.filter((e) => e.day !== null).sort((a, b) => b.day!.localeCompare(a.day!));
  const groups: MonthGroup<E>[] = [];
  for (const entry of dated) {
    const key = entry.day!.slice(0, 7);
    const last = groups[groups.length - 1];
    if (last && last.key === key) last.entries.push(entry);
    else groups.push({ key, label: monthYear(`${key}-01`), entries: [entry] });
  }
  const unreadable = entries.filter((e) => e.day === null);
  if (unreadable.length > 0)
    groups.push({ key: "unreadable", label: "Date unreadable", entries: [...unreadable] });
  return groups;
}
