import type {
  Message as MessageRecord,
  Node as NodeRecord,
  Thread as ThreadRecord,
  Topic as TopicRecord,
  TopicLink as TopicLinkRecord,
} from "../frame/bridge";

// A project's topics, their threads and messages, as the screens hold them.

export type TopicState = "open" | "closed";

export interface TopicLink {
  id: string;
  topicId: string;
  resourceId: string;
  resourceType: string;
  resourceTitle: string;
}

export interface Topic {
  id: string;
  projectId: string;
  name: string;
  description: string;
  /** The description's rich text as the core answered it; anything but a list shows empty. */
  descriptionNodes: unknown;
  state: TopicState;
  resolution: string;
  nodes: NodeRecord[];
  links: TopicLink[];
  createdAt: string;
  updatedAt: string;
}

export interface Thread {
  id: string;
  topicId: string;
  name: string;
  createdAt: string;
}

export interface Message {
  id: string;
  threadId: string;
  body: string;
  author?: string;
  createdAt: string;
}

const textOr = (value: unknown): string => (typeof value === "string" ? value : "");
const asText = (value: unknown): string =>
  typeof value === "string" ? value : value === undefined || value === null ? "" : String(value);

export function toTopicLink(record: TopicLinkRecord | TopicLink): TopicLink {
  return {
    id: record.id,
    topicId: record.topicId,
    resourceId: record.resourceId,
    resourceType: record.resourceType,
    resourceTitle: record.resourceTitle,
  };
}

// The list's cache entry is shared with the frame, which keeps the core's records as they came:
// every reader goes through this, and it reads its own output unchanged.
export function toTopic(record: TopicRecord | Topic): Topic {
  return {
    id: record.id,
    projectId: record.projectId,
    name: textOr(record.name),
    description: textOr(record.description),
    descriptionNodes: record.descriptionNodes ?? [],
    state: record.state === "closed" ? "closed" : "open",
    resolution: textOr(record.resolution),
    nodes: (record.nodes ?? []).filter((node): node is NodeRecord => node != null),
    links: (record.links ?? []).map(toTopicLink),
    createdAt: asText(record.createdAt),
    updatedAt: asText(record.updatedAt),
  };
}

export function toThread(record: ThreadRecord | Thread): Thread {
  return {
    id: record.id,
    topicId: record.topicId,
    name: textOr(record.name),
    createdAt: asText(record.createdAt),
  };
}

export function toMessage(record: MessageRecord | Message): Message {
  const message: Message = {
    id: record.id,
    threadId: record.threadId,
    body: textOr(record.body),
    createdAt: asText(record.createdAt),
  };
  if (typeof record.author === "string") message.author = record.author;
  return message;
}

export const QUESTION_NODE_TYPE = "urn:qd:node:question";

export function questionCount(topic: Topic): number {
  return topic.nodes.filter((node) => node.type === QUESTION_NODE_TYPE).length;
}
