import { firstTextLine } from "../controls";
import { fromTipTap, type EditorDocument } from "../editor";

// A message body is either the JSON text of an editor document or, written by other means, any
// other text, which is read as plain text.

export type MessageBody =
  | { kind: "doc"; doc: { type: "doc"; content?: unknown } & Record<string, unknown> }
  | { kind: "text"; text: string };

export function parseMessageBody(body: string): MessageBody {
  let value: unknown;
  try {
    value = JSON.parse(body);
  } catch {
    return { kind: "text", text: body };
  }
  if (
    value !== null &&
    typeof value === "object" &&
    !Array.isArray(value) &&
    (value as { type?: unknown }).type === "doc"
  ) {
    return { kind: "doc", doc: value as { type: "doc" } };
  }
  return { kind: "text", text: body };
}

/** "Mar 14, 09:05" in the user's locale. */
export function formatMessageTime(createdAt: string): string {
  const date = new Date(createdAt);
  if (Number.isNaN(date.getTime())) return createdAt;
  return date.toLocaleString(undefined, {
    month: "short",
    day: "numeric",
    hour: "2-digit",
    minute: "2-digit",
  });
}

/** The first line of a body that holds something, trimmed; empty when there is none. */
export function messagePreviewLine(body: string): string {
  const parsed = parseMessageBody(body);
  if (parsed.kind === "text") {
    for (const line of parsed.text.split("\n")) {
      const trimmed = line.trim();
      if (trimmed !== "") return trimmed;
    }
    return "";
  }
  try {
    return firstTextLine(fromTipTap(parsed.doc as unknown as EditorDocument));
  } catch {
    return "";
  }
}

/** The last `count` messages, and how many came before them. */
export function lastMessages<M>(
  messages: readonly M[],
  count: number,
): { shown: M[]; earlier: number } {
  const earlier = Math.max(0, messages.length - count);
  return { shown: messages.slice(earlier), earlier };
}
