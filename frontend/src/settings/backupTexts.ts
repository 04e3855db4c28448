import type { BackupInfo } from "../frame/bridge";

const KB = 1024;
const MB = 1024 * 1024;

/**
 * A backup's size: whole bytes below 1 KB, else KB or MB with one decimal (the nearer one, the
 * larger on a tie); nothing larger than MB.
 */
export function sizeText(bytes: number): string {
  if (bytes < KB) return `${bytes} B`;
  // Dividing by a power of two is exact, so toFixed sees the true value and rounds a tie up.
  if (bytes < MB) return `${(bytes / KB).toFixed(1)} KB`;
  return `${(bytes / MB).toFixed(1)} MB`;
}

/** When a backup was made, in the viewer's locale and zone: medium date, short time. */
export function dateTimeText(createdAt: string, locale?: string): string {
  return new Date(createdAt).toLocaleString(locale, { dateStyle: "medium", timeStyle: "short" });
}

/** The createdAt text of the latest backup (the first of equal ones), or none. */
export function lastBackupText(backups: readonly BackupInfo[]): string | undefined {
  let latest: { text: string; at: number } | undefined;
  for (const { createdAt } of backups) {
    const at = Date.parse(createdAt);
    if (Number.isNaN(at)) continue;
    if (latest === undefined || at > latest.at) latest = { text: createdAt, at };
  }
  return latest?.text;
}

const LEADING_DAY = /^(\d{4})-(\d{2})-(\d{2})/;

/**
 * The day a createdAt text was written on: the date it begins with, taken as a local date
 * whatever offset follows (so it reads the same in every zone), else the local date of the
 * instant. Short month, day and year ("May 1, 2024" in US English).
 */
export function lastBackupDay(createdAt: string, locale?: string): string {
  const day = LEADING_DAY.exec(createdAt);
  const date = new Date(createdAt);
  if (day) {
    // setFullYear, not the constructor, which reads years below 100 as 19xx.
    date.setFullYear(Number(day[1]), Number(day[2]) - 1, Number(day[3]));
    date.setHours(0, 0, 0, 0);
  }
  return date.toLocaleDateString(locale, { month: "short", day: "numeric", year: "numeric" });
}

/** The file name as the rename field starts it: without a final lower-case ".zip". */
export function renameStem(filename: string): string {
  return filename.endsWith(".zip") ? filename.slice(0, -".zip".length) : filename;
}
