import type { Deadline as DeadlineRecord, Reference as ReferenceRecord } from "../frame/bridge";
import type { Reminder as ReminderRecord } from "../frame/bridge";

// The deadline, reminder and reference records as every screen holds them.

export interface Deadline {
  id: string;
  projectId: string;
  name: string;
  /** The instant text exactly as the core sent it. */
  date: string;
  description: string;
  done: boolean;
  createdAt: string;
}

export const CONTEXT_TYPES = ["wiki", "meeting", "task", "project", "topic", "standup"] as const;
export type ContextType = (typeof CONTEXT_TYPES)[number];

export function toContextType(value: unknown): ContextType | null {
  return typeof value === "string" && (CONTEXT_TYPES as readonly string[]).includes(value)
    ? (value as ContextType)
    : null;
}

export interface Reminder {
  id: string;
  projectId: string | null;
  nodeId?: string;
  contextId: string | null;
  contextType: ContextType | null;
  message: string;
  triggerAt: string;
  dismissed: boolean;
  createdAt: string;
}

export const REFERENCE_TYPES = ["wiki", "meeting", "topic"] as const;
export type ReferenceType = (typeof REFERENCE_TYPES)[number];

export function isReferenceType(value: unknown): value is ReferenceType {
  return typeof value === "string" && (REFERENCE_TYPES as readonly string[]).includes(value);
}

export interface Reference {
  resourceType: string;
  resourceId: string;
  resourceTitle: string;
}

export interface DueWindows {
  reminderDays: number;
  deadlineDays: number;
}

export function toDeadline(record: DeadlineRecord): Deadline {
  return {
    id: record.id,
    projectId: record.projectId,
    name: record.name,
    date: record.date,
    description: record.description,
    done: record.done ?? false,
    createdAt: record.createdAt,
  };
}

export function toReminder(record: ReminderRecord): Reminder {
  const reminder: Reminder = {
    id: record.id,
    projectId: record.projectId ?? null,
    contextId: record.contextId ?? null,
    contextType: toContextType(record.contextType),
    message: record.message,
    triggerAt: record.triggerAt,
    dismissed: record.dismissed,
    createdAt: record.createdAt,
  };
  if (record.nodeId !== undefined) reminder.nodeId = record.nodeId;
  return reminder;
}

export function toReference(record: ReferenceRecord): Reference {
  return {
    resourceType: record.resourceType,
    resourceId: record.resourceId,
    resourceTitle: record.resourceTitle,
  };
}
