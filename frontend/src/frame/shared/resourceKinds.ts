export const RESOURCE_KINDS = ["wiki", "meeting", "topic"] as const;
export type ResourceKind = (typeof RESOURCE_KINDS)[number];

const KIND_TABLE: Record<ResourceKind, { section: "wiki" | "meetings" | "topics"; icon: string }> =
  {
    wiki: { section: "wiki", icon: "file-text" },
    meeting: { section: "meetings", icon: "calendar" },
    topic: { section: "topics", icon: "message-circle" },
  };

export function isResourceKind(value: unknown): value is ResourceKind {
  return typeof value === "string" && (RESOURCE_KINDS as readonly string[]).includes(value);
}

export function sectionForResourceKind(kind: unknown): "wiki" | "meetings" | "topics" | undefined {
  return isResourceKind(kind) ? KIND_TABLE[kind].section : undefined;
}

export function resourceKindIcon(kind: unknown): string {
  return isResourceKind(kind) ? KIND_TABLE[kind].icon : "file-text";
}

export function resourceKey(reference: { resourceType: string; resourceId: string }): string {
  return `${reference.resourceType}:${reference.resourceId}`;
}
