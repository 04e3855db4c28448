export const UNTITLED = "Untitled";

function orUntitled(text: string | null | undefined): string {
  return text ? text : UNTITLED;
}

export function actorDisplayName(actor: {
  name?: string | null;
  lastName?: string | null;
}): string {
  return orUntitled(`${actor.name ?? ""} ${actor.lastName ?? ""}`.trim());
}

export function meetingDisplayName(meeting: { title?: string | null }): string {
  return orUntitled(meeting.title);
}

export function topicDisplayName(topic: { name?: string | null }): string {
  return orUntitled(topic.name);
}

export function deadlineDisplayName(deadline: { name?: string | null }): string {
  return orUntitled(deadline.name);
}

export function wikiPageDisplayName(page: { title?: string | null }): string {
  return orUntitled(page.title);
}
