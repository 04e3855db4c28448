// Records rebuilt from the core's answers. A model declares exactly its wire record's keys in the
// record's order and checks nothing: what the core sent is what the screens get.

export type ContentMap = Record<string, unknown>;

type Source = object | string | undefined | null;

/** A model class as `convertNested` needs it: anything that builds itself from a source. */
export interface ModelClass<M = unknown> {
  fromWire(source?: Source): M;
}

function sourceObject(source: Source): Record<string, unknown> {
  if (typeof source === "string") return JSON.parse(source) as Record<string, unknown>;
  if (source === undefined || source === null) return {};
  return source as Record<string, unknown>;
}

/**
 * Converts one field value: falsy values and texts or numbers pass unchanged, arrays are converted
 * element by element (nested arrays too), objects become models of the class. Without a class
 * (time fields) every value passes unchanged.
 */
export function convertNested(value: unknown, cls?: ModelClass): unknown {
  if (value === null || value === undefined || value === false || value === 0 || value === "")
    return value;
  if (Array.isArray(value)) return value.map((element) => convertNested(element, cls));
  if (typeof value === "object" && cls !== undefined) return cls.fromWire(value);
  return value;
}

type Converted = Record<string, ModelClass | undefined>;

abstract class WireModel {
  constructor(source?: Source) {
    const self = this.constructor as unknown as { keys: readonly string[]; converted?: Converted };
    const from = sourceObject(source);
    const target = this as unknown as Record<string, unknown>;
    // Every declared key exists, in declared order, before any is filled.
    for (const key of self.keys) target[key] = undefined;
    const converted = self.converted ?? {};
    for (const key of self.keys) {
      const value = from[key];
      target[key] = key in converted ? this.convertNested(value, converted[key]) : value;
    }
  }

  convertNested(value: unknown, cls?: ModelClass): unknown {
    return convertNested(value, cls);
  }
}

// Each class below repeats `fromWire` so that it answers its own type.

export class ChecklistItem extends WireModel {
  static readonly keys = ["id", "text", "done"] as const;
  declare id: string;
  declare text: string;
  declare done: boolean;
  static fromWire(source?: Source): ChecklistItem {
    return new ChecklistItem(source);
  }
}

export class Node extends WireModel {
  static readonly keys = [
    "id",
    "type",
    "parentId",
    "contextId",
    "contextType",
    "content",
    "position",
    "actorId",
    "createdAt",
    "updatedAt",
    "children",
  ] as const;
  static get converted(): Converted {
    return { children: Node, createdAt: undefined, updatedAt: undefined };
  }
  declare id: string;
  declare type: string;
  declare parentId?: string;
  declare contextId: string;
  declare contextType: string;
  declare content: ContentMap | null;
  declare position: number;
  declare actorId?: string;
  declare createdAt: string;
  declare updatedAt: string;
  declare children?: (Node | null)[];
  static fromWire(source?: Source): Node {
    return new Node(source);
  }
}

const times = { createdAt: undefined, updatedAt: undefined } as const;

export class Task extends WireModel {
  static readonly keys = [
    "id",
    "projectId",
    "deadlineId",
    "nodeId",
    "contextId",
    "contextType",
    "groupId",
    "statusId",
    "priority",
    "dependsOn",
    "title",
    "position",
    "checklist",
    "startedAt",
    "doneAt",
    "attributes",
    "nodes",
    "createdAt",
    "updatedAt",
  ] as const;
  static get converted(): Converted {
    return {
      checklist: ChecklistItem,
      nodes: Node,
      startedAt: undefined,
      doneAt: undefined,
      ...times,
    };
  }
  declare id: string;
  declare projectId: string;
  declare deadlineId?: string;
  declare nodeId?: string;
  declare contextId?: string;
  declare contextType?: string;
  declare groupId?: string;
  declare statusId?: string;
  declare priority: string;
  declare dependsOn?: string[];
  declare title: string;
  declare position: number;
  declare checklist?: ChecklistItem[];
  declare startedAt?: string;
  declare doneAt?: string;
  declare attributes?: ContentMap;
  declare nodes?: (Node | null)[];
  declare createdAt: string;
  declare updatedAt: string;
  static fromWire(source?: Source): Task {
    return new Task(source);
  }
}

export class Status extends WireModel {
  static readonly keys = ["id", "name"] as const;
  declare id: string;
  declare name: string;
  static fromWire(source?: Source): Status {
    return new Status(source);
  }
}

export class TaskGroup extends WireModel {
  static readonly keys = ["id", "projectId", "name"] as const;
  declare id: string;
  declare projectId: string;
  declare name: string;
  static fromWire(source?: Source): TaskGroup {
    return new TaskGroup(source);
  }
}

export class Deadline extends WireModel {
  static readonly keys = [
    "id",
    "projectId",
    "name",
    "date",
    "description",
    "done",
    "createdAt",
  ] as const;
  static readonly converted: Converted = { date: undefined, createdAt: undefined };
  declare id: string;
  declare projectId: string;
  declare name: string;
  declare date: string;
  declare description: string;
  declare done: boolean;
  declare createdAt: string;
  static fromWire(source?: Source): Deadline {
    return new Deadline(source);
  }
}

export class Reminder extends WireModel {
  static readonly keys = [
    "id",
    "projectId",
    "nodeId",
    "contextId",
    "contextType",
    "message",
    "triggerAt",
    "dismissed",
    "createdAt",
  ] as const;
  static readonly converted: Converted = { triggerAt: undefined, createdAt: undefined };
  declare id: string;
  declare projectId?: string;
  declare nodeId?: string;
  declare contextId?: string;
  declare contextType?: string;
  declare message: string;
  declare triggerAt: string;
  declare dismissed: boolean;
  declare createdAt: string;
  static fromWire(source?: Source): Reminder {
    return new Reminder(source);
  }
}

export class Reference extends WireModel {
  static readonly keys = ["resourceType", "resourceId", "resourceTitle"] as const;
  declare resourceType: string;
  declare resourceId: string;
  declare resourceTitle: string;
  static fromWire(source?: Source): Reference {
    return new Reference(source);
  }
}

export class Standup extends WireModel {
  static readonly keys = ["id", "projectId", "day", "nodes", "createdAt", "updatedAt"] as const;
  static get converted(): Converted {
    return { nodes: Node, ...times };
  }
  declare id: string;
  declare projectId: string;
  declare day: string;
  declare nodes?: (Node | null)[];
  declare createdAt: string;
  declare updatedAt: string;
  static fromWire(source?: Source): Standup {
    return new Standup(source);
  }
}

export class Project extends WireModel {
  static readonly keys = [
    "id",
    "name",
    "imageDataUrl",
    "deadlineId",
    "sections",
    "nodes",
    "createdAt",
    "updatedAt",
  ] as const;
  static get converted(): Converted {
    return { nodes: Node, ...times };
  }
  declare id: string;
  declare name: string;
  declare imageDataUrl?: string;
  declare deadlineId?: string;
  declare sections: string[] | null;
  declare nodes?: (Node | null)[];
  declare createdAt: string;
  declare updatedAt: string;
  static fromWire(source?: Source): Project {
    return new Project(source);
  }
}

export class WikiPage extends WireModel {
  static readonly keys = [
    "id",
    "projectId",
    "parentPageId",
    "title",
    "position",
    "createdAt",
    "updatedAt",
    "nodes",
  ] as const;
  static get converted(): Converted {
    return { nodes: Node, ...times };
  }
  declare id: string;
  declare projectId: string;
  declare parentPageId?: string;
  declare title: string;
  declare position: number;
  declare createdAt: string;
  declare updatedAt: string;
  declare nodes?: (Node | null)[];
  static fromWire(source?: Source): WikiPage {
    return new WikiPage(source);
  }
}

export class MeetingNote extends WireModel {
  static readonly keys = [
    "id",
    "projectId",
    "title",
    "date",
    "createdAt",
    "updatedAt",
    "nodes",
  ] as const;
  static get converted(): Converted {
    return { nodes: Node, date: undefined, ...times };
  }
  declare id: string;
  declare projectId: string;
  declare title: string;
  declare date: string;
  declare createdAt: string;
  declare updatedAt: string;
  declare nodes?: (Node | null)[];
  static fromWire(source?: Source): MeetingNote {
    return new MeetingNote(source);
  }
}

export class NodeDefinition extends WireModel {
  static readonly keys = [
    "type",
    "label",
    "icon",
    "contextTypes",
    "allowedChildren",
    "defaultContent",
  ] as const;
  declare type: string;
  declare label: string;
  declare icon: string;
  declare contextTypes: string[] | null;
  declare allowedChildren: string[];
  declare defaultContent: ContentMap;
  static fromWire(source?: Source): NodeDefinition {
    return new NodeDefinition(source);
  }
}

export class Actor extends WireModel {
  static readonly keys = [
    "id",
    "projectId",
    "name",
    "lastName",
    "attributes",
    "createdAt",
    "updatedAt",
  ] as const;
  static readonly converted: Converted = { ...times };
  declare id: string;
  declare projectId: string;
  declare name: string;
  declare lastName: string;
  declare attributes: ContentMap | null;
  declare createdAt: string;
  declare updatedAt: string;
  static fromWire(source?: Source): Actor {
    return new Actor(source);
  }
}

/** The one model that travels outwards: the `req` of node creation. */
export class CreateNodeRequest extends WireModel {
  static readonly keys = [
    "type",
    "parentId",
    "contextId",
    "contextType",
    "content",
    "position",
  ] as const;
  declare type: string;
  declare parentId: string;
  declare contextId: string;
  declare contextType: string;
  declare content: ContentMap | null;
  declare position: number;
  static fromWire(source?: Source): CreateNodeRequest {
    return new CreateNodeRequest(source);
  }
}

export class Attachment extends WireModel {
  static readonly keys = [
    "id",
    "projectId",
    "filename",
    "mimeType",
    "size",
    "sha256",
    "createdAt",
  ] as const;
  static readonly converted: Converted = { createdAt: undefined };
  declare id: string;
  declare projectId: string;
  declare filename: string;
  declare mimeType: string;
  declare size: number;
  declare sha256: string;
  declare createdAt: string;
  static fromWire(source?: Source): Attachment {
    return new Attachment(source);
  }
}

export class AttachmentReference extends WireModel {
  static readonly keys = ["attachmentId", "contextType", "contextId"] as const;
  declare attachmentId: string;
  declare contextType: string;
  declare contextId: string;
  static fromWire(source?: Source): AttachmentReference {
    return new AttachmentReference(source);
  }
}

export class BackupInfo extends WireModel {
  static readonly keys = ["filename", "size", "createdAt"] as const;
  declare filename: string;
  declare size: number;
  declare createdAt: string;
  static fromWire(source?: Source): BackupInfo {
    return new BackupInfo(source);
  }
}

export class OverviewFilters extends WireModel {
  static readonly keys = ["projectFilter", "resourceType", "priorityFilter"] as const;
  declare projectFilter: string;
  declare resourceType: string;
  declare priorityFilter: string;
  static fromWire(source?: Source): OverviewFilters {
    return new OverviewFilters(source);
  }
}

export class DueWindows extends WireModel {
  static readonly keys = ["reminderDays", "deadlineDays"] as const;
  declare reminderDays: number;
  declare deadlineDays: number;
  static fromWire(source?: Source): DueWindows {
    return new DueWindows(source);
  }
}

export class Config extends WireModel {
  static readonly keys = [
    "jsonDataDir",
    "attachmentsDir",
    "backupsDir",
    "atlassianEmail",
    "atlassianJiraToken",
    "atlassianConfluenceToken",
    "overviewFilters",
    "reminderPanelProject",
    "dueWindows",
    "dataVersion",
    "theme",
  ] as const;
  static get converted(): Converted {
    return { overviewFilters: OverviewFilters, dueWindows: DueWindows };
  }
  declare jsonDataDir: string;
  declare attachmentsDir: string;
  declare backupsDir: string;
  declare atlassianEmail: string;
  declare atlassianJiraToken: string;
  declare atlassianConfluenceToken: string;
  declare overviewFilters: OverviewFilters;
  declare reminderPanelProject: string;
  declare dueWindows: DueWindows;
  declare dataVersion: number;
  declare theme: string;
  static fromWire(source?: Source): Config {
    return new Config(source);
  }
}

export class SettingsInfo extends WireModel {
  static readonly keys = ["config", "defaultJsonDir", "configPath", "currentDataDir"] as const;
  static get converted(): Converted {
    return { config: Config };
  }
  declare config: Config;
  declare defaultJsonDir: string;
  declare configPath: string;
  declare currentDataDir: string;
  static fromWire(source?: Source): SettingsInfo {
    return new SettingsInfo(source);
  }
}

export class LinkPreview extends WireModel {
  static readonly keys = ["type", "title", "subtitle", "status", "issueType", "url"] as const;
  declare type: string;
  declare title: string;
  declare subtitle: string;
  declare status?: string;
  declare issueType?: string;
  declare url: string;
  static fromWire(source?: Source): LinkPreview {
    return new LinkPreview(source);
  }
}

export class TopicLink extends WireModel {
  static readonly keys = ["id", "topicId", "resourceId", "resourceType", "resourceTitle"] as const;
  declare id: string;
  declare topicId: string;
  declare resourceId: string;
  declare resourceType: string;
  declare resourceTitle: string;
  static fromWire(source?: Source): TopicLink {
    return new TopicLink(source);
  }
}

export class Topic extends WireModel {
  static readonly keys = [
    "id",
    "projectId",
    "name",
    "description",
    "descriptionNodes",
    "state",
    "resolution",
    "nodes",
    "createdAt",
    "updatedAt",
    "links",
  ] as const;
  static get converted(): Converted {
    return { nodes: Node, links: TopicLink, ...times };
  }
  declare id: string;
  declare projectId: string;
  declare name: string;
  declare description: string;
  declare descriptionNodes?: unknown;
  declare state: string;
  declare resolution?: string;
  declare nodes?: (Node | null)[];
  declare createdAt: string;
  declare updatedAt: string;
  declare links?: TopicLink[];
  static fromWire(source?: Source): Topic {
    return new Topic(source);
  }
}

export class Thread extends WireModel {
  static readonly keys = ["id", "topicId", "name", "createdAt"] as const;
  static readonly converted: Converted = { createdAt: undefined };
  declare id: string;
  declare topicId: string;
  declare name: string;
  declare createdAt: string;
  static fromWire(source?: Source): Thread {
    return new Thread(source);
  }
}

export class Message extends WireModel {
  static readonly keys = ["id", "threadId", "body", "author", "createdAt"] as const;
  static readonly converted: Converted = { createdAt: undefined };
  declare id: string;
  declare threadId: string;
  declare body: string;
  declare author: string;
  declare createdAt: string;
  static fromWire(source?: Source): Message {
    return new Message(source);
  }
}

/** Every model class, by name. */
export const MODEL_CLASSES = {
  Actor,
  Attachment,
  AttachmentReference,
  BackupInfo,
  ChecklistItem,
  Config,
  CreateNodeRequest,
  Deadline,
  DueWindows,
  LinkPreview,
  MeetingNote,
  Message,
  Node,
  NodeDefinition,
  OverviewFilters,
  Project,
  Reference,
  Reminder,
  SettingsInfo,
  Standup,
  Status,
  Task,
  TaskGroup,
  Thread,
  Topic,
  TopicLink,
  WikiPage,
} as const;

// Answer shapes that have no model and stay plain objects.
export interface SourceProject {
  id: string;
  name: string;
}
export type TaskProject =
  | { state: "none" }
  | { state: "known"; id: string; name: string }
  | { state: "unknown"; id: string };
export type Backlink =
  | { kind: "page"; id: string; title: string; project: SourceProject }
  | { kind: "meeting"; id: string; title: string; project: SourceProject }
  | { kind: "topic"; id: string; name: string; project: SourceProject }
  | {
      kind: "thread";
      threadId: string;
      name: string;
      topicId: string;
      topicName: string;
      project: SourceProject;
    }
  | { kind: "task"; id: string; title: string; project: TaskProject }
  | { kind: "standup"; day: string; project: SourceProject }
  | { kind: "home"; project: SourceProject };
export interface MigrationProgress {
  stepIndex: number;
  stepCount: number;
  version: number;
  description: string;
}
export interface MigrationEvent {
  name: string;
  payload?: unknown;
}
