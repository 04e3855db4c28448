import { actorDisplayName } from "../frame/main/displayNames";

export { actorDisplayName };

export interface Actor {
  id: string;
  projectId: string;
  name: string;
  lastName: string;
  attributes: Record<string, unknown>;
  createdAt: string;
  updatedAt: string;
}

interface ActorSource {
  id: string;
  projectId?: string | null;
  name?: string | null;
  lastName?: string | null;
  attributes?: Record<string, unknown> | null;
  createdAt?: string | null;
  updatedAt?: string | null;
}

const textOr = (value: unknown): string => (typeof value === "string" ? value : "");

export function toActor(source: ActorSource): Actor {
  const attributes = source.attributes;
  return {
    id: source.id,
    projectId: textOr(source.projectId),
    name: textOr(source.name),
    lastName: textOr(source.lastName),
    attributes:
      typeof attributes === "object" && attributes !== null && !Array.isArray(attributes)
        ? attributes
        : {},
    createdAt: textOr(source.createdAt),
    updatedAt: textOr(source.updatedAt),
  };
}

export function actorInitials(actor: { name?: string | null; lastName?: string | null }): string {
  const initials = actorDisplayName(actor)
    .split(" ")
    .slice(0, 2)
    .map((piece) => piece.charAt(0))
    .join("")
    .toUpperCase();
  return initials === "" ? "?" : initials;
}

export const ACTOR_COLORS = [
  "bg-violet-700",
  "bg-sky-700",
  "bg-emerald-700",
  "bg-amber-700",
  "bg-rose-700",
  "bg-cyan-700",
] as const;

export function actorColor(id: string): string {
  let hash = 0;
  for (let i = 0; i < id.length; i += 1) hash = (Math.imul(hash, 31) + id.charCodeAt(i)) >>> 0;
  return ACTOR_COLORS[hash % ACTOR_COLORS.length];
}

/** How an attribute value reads in a field or on a chip: a text as it is, anything else as JSON. */
export function attributeText(value: unknown): string {
  if (typeof value === "string") return value;
  const json = JSON.stringify(value);
  return json === undefined ? String(value) : json;
}

export interface AttributeRow {
  key: string;
  text: string;
  /** The stored value the row was made from; a row added in the editor has none. */
  stored?: { value: unknown };
}

export function attributeRows(attributes: Record<string, unknown>): AttributeRow[] {
  return Object.entries(attributes).map(([key, value]) => ({
    key,
    text: attributeText(value),
    stored: { value },
  }));
}

/**
 * The attributes a save sends. A row whose value reads as it did when loaded keeps its stored
 * value exactly (a number stays a number, an object the same object); an edited value is sent as
 * the typed text. Rows with a blank key are left out; of two rows with one key the later wins.
 */
export function attributesFromRows(rows: readonly AttributeRow[]): Record<string, unknown> {
  const attributes: Record<string, unknown> = {};
  for (const row of rows) {
    if (row.key.trim() === "") continue;
    const untouched = row.stored !== undefined && row.text === attributeText(row.stored.value);
    // Defined rather than assigned, so that a key such as "__proto__" stays an ordinary key.
    Object.defineProperty(attributes, row.key, {
      value: untouched ? row.stored!.value : row.text,
      enumerable: true,
      writable: true,
      configurable: true,
    });
  }
  return attributes;
}
