import { isValidDay } from "../frame/dates";

export const EARLIEST_STANDUP_DAY = "1000-01-01";

export interface Standup {
  id: string;
  projectId: string;
  /** The stored day when it names a real calendar day, else null with the text in rawDay. */
  day: string | null;
  rawDay?: string;
  createdAt: string;
  updatedAt: string;
}

interface StandupSource {
  id: string;
  projectId?: string | null;
  day?: string | null;
  createdAt?: string | null;
  updatedAt?: string | null;
}

const textOr = (value: unknown): string => (typeof value === "string" ? value : "");

export function toStandup(source: StandupSource): Standup {
  const stored = textOr(source.day);
  const common = {
    id: source.id,
    projectId: textOr(source.projectId),
    createdAt: textOr(source.createdAt),
    updatedAt: textOr(source.updatedAt),
  };
  return isValidDay(stored) ? { ...common, day: stored } : { ...common, day: null, rawDay: stored };
}

/** A day a stand-up can be written for: a real day from the earliest one up to today. */
export function isStandupDay(day: string | null | undefined, today: string): day is string {
  return typeof day === "string" && isValidDay(day) && day >= EARLIEST_STANDUP_DAY && day <= today;
}
