// The project model the screens work on, the avatar palette and the short
// relative-time label.

export const PROJECT_SECTION_WORDS = [
  "wiki",
  "meetings",
  "topics",
  "actors",
  "deadlines",
  "standups",
] as const;

export interface ProjectModel {
  id: string;
  name: string;
  imageDataUrl: string;
  deadlineId: string | null;
  sections: string[];
  createdAt: string;
  updatedAt: string;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export function toProject(
  source: unknown,
  sectionsOf: (sections: unknown) => string[],
): ProjectModel {
  const dto = (source ?? {}) as Record<string, unknown>;
  return {
    id: text(dto.id),
    name: text(dto.name),
    imageDataUrl: text(dto.imageDataUrl),
    deadlineId: typeof dto.deadlineId === "string" ? dto.deadlineId : null,
    sections: sectionsOf(dto.sections),
    createdAt: text(dto.createdAt),
    updatedAt: text(dto.updatedAt),
  };
}

export const PROJECT_COLORS = [
  "bg-rose-700",
  "bg-orange-700",
  "bg-amber-700",
  "bg-emerald-700",
  "bg-teal-700",
  "bg-sky-700",
  "bg-indigo-700",
  "bg-violet-700",
  "bg-pink-700",
] as const;

export function projectColor(id: string): string {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) >>> 0;
  return PROJECT_COLORS[h % PROJECT_COLORS.length];
}

// The first whole code point, so an emoji is never cut in half.
export function projectInitial(name: string): string {
  const trimmed = name.trim();
  if (trimmed === "") return "?";
  const first = String.fromCodePoint(trimmed.codePointAt(0)!);
  return first.toUpperCase();
}

export function nameConfirmed(typed: string, name: string): boolean {
  return typed.trim() === name.trim();
}

function localDayNumber(date: Date): number {
  return Date.UTC(date.getFullYear(), date.getMonth(), date.getDate());
}

export function relativeTime(value: string, now: Date = new Date()): string {
  const then = new Date(value);
  const d = now.getTime() - then.getTime();
  if (d < 60_000) return "just now";
  if (d < 3_600_000) return `${Math.floor(d / 60_000)} min ago`;
  const days = Math.round((localDayNumber(now) - localDayNumber(then)) / 86_400_000);
  if (days === 0) return `${Math.floor(d / 3_600_000)} h ago`;
  if (days === 1) return "yesterday";
  if (days >= 2 && days <= 6) return `${days} days ago`;
  const options: Intl.DateTimeFormatOptions = { month: "short", day: "numeric" };
  if (then.getFullYear() !== now.getFullYear()) options.year = "numeric";
  return then.toLocaleDateString(undefined, options);
}
