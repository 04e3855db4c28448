import { runMigrationOverChannel } from "./channel";
import { backendCommands } from "./commands";
import { guardService } from "./guard";
import {
  Actor,
  Attachment,
  AttachmentReference,
  BackupInfo,
  ChecklistItem,
  Deadline,
  LinkPreview,
  MeetingNote,
  Message,
  Node,
  NodeDefinition,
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
  type Backlink,
  type ContentMap,
  type CreateNodeRequest,
} from "./models";

// The services group the commands by area and turn answers into models. Outside the shell every
// operation refuses with its service's error (see guardService).

interface Builds<M> {
  fromWire(source?: object | string): M;
}

const one =
  <M>(cls: Builds<M>) =>
  (answer: unknown): M =>
    cls.fromWire(answer as object);
// A list answered as null has no elements: it is an empty list, as the data modules count it.
const many =
  <M>(cls: Builds<M>) =>
  (answer: unknown): M[] =>
    ((answer ?? []) as object[]).map((element) => cls.fromWire(element));
// Null means the user cancelled a picker or the day has no record: no empty model.
const maybe =
  <M>(cls: Builds<M>) =>
  (answer: unknown): M | null =>
    answer === null ? null : cls.fromWire(answer as object);
const dropAnswer = (): void => undefined;

/** `get_overview_filters` as the core answers it (no model is built). */
export interface OverviewFiltersAnswer {
  projectFilter: string;
  resourceType: string;
  priorityFilter: string;
}

/** `get_due_windows` as the core answers it (no model is built). */
export interface DueWindowsAnswer {
  reminderDays: number;
  deadlineDays: number;
}

export const projectsService = guardService("Projects", {
  listProjects: () => backendCommands.listProjects().then(many(Project)),
  createProject: (name: string) => backendCommands.createProject(name).then(one(Project)),
  renameProject: (id: string, name: string) =>
    backendCommands.renameProject(id, name).then(dropAnswer),
  pickAndSetProjectImage: (id: string) =>
    backendCommands.pickAndSetProjectImage(id).then(maybe(Project)),
  clearProjectImage: (id: string) => backendCommands.clearProjectImage(id).then(dropAnswer),
  setProjectDeadline: (id: string, deadlineId: string) =>
    backendCommands.setProjectDeadline(id, deadlineId).then(dropAnswer),
  setProjectSections: (id: string, sections: string[]) =>
    backendCommands.setProjectSections(id, sections).then(one(Project)),
  deleteProject: (id: string) => backendCommands.deleteProject(id).then(dropAnswer),
});

export const nodesService = guardService("Nodes", {
  getNodeTree: (contextId: string, contextType: string) =>
    backendCommands.getNodeTree(contextId, contextType).then(many(Node)),
  getNodeDefinitions: () => backendCommands.getNodeDefinitions().then(many(NodeDefinition)),
  ensureNodeContext: (contextId: string, contextType: string, projectId: string) =>
    backendCommands.ensureNodeContext(contextId, contextType, projectId).then(dropAnswer),
  createNode: (req: CreateNodeRequest) => backendCommands.createNode(req).then(one(Node)),
  createNodeAfter: (contextId: string, contextType: string, afterId: string, nodeType: string) =>
    backendCommands.createNodeAfter(contextId, contextType, afterId, nodeType).then(one(Node)),
  updateNodeContent: (
    contextId: string,
    contextType: string,
    id: string,
    content: ContentMap | null,
  ) => backendCommands.updateNodeContent(contextId, contextType, id, content).then(dropAnswer),
  moveNode: (
    contextId: string,
    contextType: string,
    id: string,
    newParentId: string,
    position: number,
  ) => backendCommands.moveNode(contextId, contextType, id, newParentId, position).then(dropAnswer),
  deleteNode: (contextId: string, contextType: string, id: string) =>
    backendCommands.deleteNode(contextId, contextType, id).then(dropAnswer),
});

export const wikiService = guardService("Wiki", {
  listWikiPages: (projectId: string) =>
    backendCommands.listWikiPages(projectId).then(many(WikiPage)),
  listWikiPagesWithNodes: (projectId: string) =>
    backendCommands.listWikiPagesWithNodes(projectId).then(many(WikiPage)),
  getWikiPage: (id: string) => backendCommands.getWikiPage(id).then(one(WikiPage)),
  findWikiBacklinks: (pageId: string) =>
    backendCommands.findWikiBacklinks(pageId) as Promise<Backlink[]>,
  createWikiPage: (projectId: string, parentPageId: string, title: string) =>
    backendCommands.createWikiPage(projectId, parentPageId, title).then(one(WikiPage)),
  renameWikiPage: (id: string, title: string) =>
    backendCommands.renameWikiPage(id, title).then(dropAnswer),
  deleteWikiPage: (id: string) => backendCommands.deleteWikiPage(id).then(dropAnswer),
});

export const meetingsService = guardService("Meetings", {
  listMeetings: (projectId: string) =>
    backendCommands.listMeetings(projectId).then(many(MeetingNote)),
  getMeeting: (id: string) => backendCommands.getMeeting(id).then(one(MeetingNote)),
  createMeeting: (projectId: string, title: string, dateIso: string) =>
    backendCommands.createMeeting(projectId, title, dateIso).then(one(MeetingNote)),
  updateMeeting: (id: string, title: string, dateIso: string) =>
    backendCommands.updateMeeting(id, title, dateIso).then(dropAnswer),
  deleteMeeting: (id: string) => backendCommands.deleteMeeting(id).then(dropAnswer),
});

export const actorsService = guardService("Actors", {
  listActors: (projectId: string) => backendCommands.listActors(projectId).then(many(Actor)),
  getActor: (id: string) => backendCommands.getActor(id).then(one(Actor)),
  createActor: (projectId: string, name: string, lastName: string) =>
    backendCommands.createActor(projectId, name, lastName).then(one(Actor)),
  updateActor: (id: string, name: string, lastName: string, attributes: ContentMap | null) =>
    backendCommands.updateActor(id, name, lastName, attributes).then(dropAnswer),
  deleteActor: (id: string) => backendCommands.deleteActor(id).then(dropAnswer),
});

export const tasksService = guardService("Tasks", {
  listTasks: () => backendCommands.listTasks().then(many(Task)),
  createTask: (projectId: string, title: string, startNow: boolean) =>
    backendCommands.createTask(projectId, title, startNow).then(one(Task)),
  updateTaskTitle: (id: string, title: string) =>
    backendCommands.updateTaskTitle(id, title).then(dropAnswer),
  addChecklistItem: (taskId: string, text: string) =>
    backendCommands.addChecklistItem(taskId, text).then(one(ChecklistItem)),
  renameChecklistItem: (taskId: string, itemId: string, text: string) =>
    backendCommands.renameChecklistItem(taskId, itemId, text).then(dropAnswer),
  setChecklistItemDone: (taskId: string, itemId: string, done: boolean) =>
    backendCommands.setChecklistItemDone(taskId, itemId, done).then(dropAnswer),
  deleteChecklistItem: (taskId: string, itemId: string) =>
    backendCommands.deleteChecklistItem(taskId, itemId).then(dropAnswer),
  moveChecklistItem: (taskId: string, itemId: string, toIndex: number) =>
    backendCommands.moveChecklistItem(taskId, itemId, toIndex).then(dropAnswer),
  moveTask: (id: string, afterId: string, beforeId: string) =>
    backendCommands.moveTask(id, afterId, beforeId).then(dropAnswer),
  setTaskStartedAt: (id: string, dateIso: string) =>
    backendCommands.setTaskStartedAt(id, dateIso).then(dropAnswer),
  setTaskDoneAt: (id: string, dateIso: string) =>
    backendCommands.setTaskDoneAt(id, dateIso).then(dropAnswer),
  setTaskProject: (id: string, projectId: string) =>
    backendCommands.setTaskProject(id, projectId) as Promise<string>,
  setTaskPriority: (id: string, priority: string) =>
    backendCommands.setTaskPriority(id, priority).then(dropAnswer),
  addTaskDependency: (id: string, blockerId: string) =>
    backendCommands.addTaskDependency(id, blockerId).then(dropAnswer),
  removeTaskDependency: (id: string, blockerId: string) =>
    backendCommands.removeTaskDependency(id, blockerId).then(dropAnswer),
  setTaskDeadline: (id: string, deadlineId: string) =>
    backendCommands.setTaskDeadline(id, deadlineId).then(dropAnswer),
  setTaskGroup: (id: string, groupId: string) =>
    backendCommands.setTaskGroup(id, groupId).then(dropAnswer),
  setTaskStatus: (id: string, statusId: string) =>
    backendCommands.setTaskStatus(id, statusId).then(dropAnswer),
  setTaskBuiltinStatus: (id: string, status: string) =>
    backendCommands.setTaskBuiltinStatus(id, status).then(dropAnswer),
  setTaskAttributes: (id: string, attributes: ContentMap | null) =>
    backendCommands.setTaskAttributes(id, attributes).then(dropAnswer),
  deleteTask: (id: string) => backendCommands.deleteTask(id).then(dropAnswer),
});

export const taskGroupsService = guardService("Task groups", {
  listTaskGroups: (projectId: string) =>
    backendCommands.listTaskGroups(projectId).then(many(TaskGroup)),
  listAllTaskGroups: () => backendCommands.listAllTaskGroups().then(many(TaskGroup)),
  createTaskGroup: (projectId: string, name: string) =>
    backendCommands.createTaskGroup(projectId, name).then(one(TaskGroup)),
  renameTaskGroup: (id: string, name: string) =>
    backendCommands.renameTaskGroup(id, name).then(dropAnswer),
  deleteTaskGroup: (id: string) => backendCommands.deleteTaskGroup(id).then(dropAnswer),
});

export const statusesService = guardService("Statuses", {
  listStatuses: () => backendCommands.listStatuses().then(many(Status)),
  createStatus: (name: string) => backendCommands.createStatus(name).then(one(Status)),
  renameStatus: (id: string, name: string) =>
    backendCommands.renameStatus(id, name).then(dropAnswer),
  deleteStatus: (id: string) => backendCommands.deleteStatus(id).then(dropAnswer),
});

export const deadlinesService = guardService("Deadlines", {
  listDeadlines: (projectId: string) =>
    backendCommands.listDeadlines(projectId).then(many(Deadline)),
  listAllDeadlines: () => backendCommands.listAllDeadlines().then(many(Deadline)),
  createDeadline: (projectId: string, name: string, dateIso: string, description: string) =>
    backendCommands.createDeadline(projectId, name, dateIso, description).then(one(Deadline)),
  updateDeadline: (id: string, name: string, dateIso: string, description: string) =>
    backendCommands.updateDeadline(id, name, dateIso, description).then(one(Deadline)),
  setDeadlineDone: (id: string, done: boolean) =>
    backendCommands.setDeadlineDone(id, done).then(one(Deadline)),
  deleteDeadline: (id: string) => backendCommands.deleteDeadline(id).then(dropAnswer),
  findDeadlineReferences: (id: string) =>
    backendCommands.findDeadlineReferences(id).then(many(Reference)),
});

export const remindersService = guardService("Reminders", {
  createReminder: (
    projectId: string,
    nodeId: string,
    contextId: string,
    contextType: string,
    message: string,
    triggerAtIso: string,
  ) =>
    backendCommands
      .createReminder(projectId, nodeId, contextId, contextType, message, triggerAtIso)
      .then(one(Reminder)),
  updateReminder: (id: string, message: string, triggerAtIso: string) =>
    backendCommands.updateReminder(id, message, triggerAtIso).then(one(Reminder)),
  getReminder: (id: string) => backendCommands.getReminder(id).then(one(Reminder)),
  listReminders: () => backendCommands.listReminders().then(many(Reminder)),
  dismissReminder: (id: string) => backendCommands.dismissReminder(id).then(dropAnswer),
  undismissReminder: (id: string) => backendCommands.undismissReminder(id).then(dropAnswer),
  deleteReminder: (id: string) => backendCommands.deleteReminder(id).then(dropAnswer),
});

export const standupsService = guardService("Standups", {
  getStandupDay: (projectId: string, day: string) =>
    backendCommands.getStandupDay(projectId, day).then(maybe(Standup)),
  createStandup: (projectId: string, day: string) =>
    backendCommands.createStandup(projectId, day).then(one(Standup)),
  deleteStandup: (id: string) => backendCommands.deleteStandup(id).then(dropAnswer),
  listStandups: (projectId: string) => backendCommands.listStandups(projectId).then(many(Standup)),
});

export const topicsService = guardService("Topics", {
  listTopics: (projectId: string) => backendCommands.listTopics(projectId).then(many(Topic)),
  getTopic: (id: string) => backendCommands.getTopic(id).then(one(Topic)),
  createTopic: (projectId: string, name: string, description: string) =>
    backendCommands.createTopic(projectId, name, description).then(one(Topic)),
  updateTopic: (id: string, name: string, description: string) =>
    backendCommands.updateTopic(id, name, description).then(one(Topic)),
  deleteTopic: (id: string) => backendCommands.deleteTopic(id).then(dropAnswer),
  closeTopic: (id: string, resolution: string) =>
    backendCommands.closeTopic(id, resolution).then(dropAnswer),
  reopenTopic: (id: string) => backendCommands.reopenTopic(id).then(dropAnswer),
  setTopicResolution: (id: string, resolution: string) =>
    backendCommands.setTopicResolution(id, resolution).then(dropAnswer),
  addTopicLink: (
    topicId: string,
    resourceId: string,
    resourceType: string,
    resourceTitle: string,
  ) =>
    backendCommands
      .addTopicLink(topicId, resourceId, resourceType, resourceTitle)
      .then(one(TopicLink)),
  removeTopicLink: (topicId: string, linkId: string) =>
    backendCommands.removeTopicLink(topicId, linkId).then(dropAnswer),
  saveTopicDescriptionNodes: (topicId: string, nodesJson: string) =>
    backendCommands.saveTopicDescriptionNodes(topicId, nodesJson).then(dropAnswer),
});

export const threadsService = guardService("Threads", {
  listThreads: (topicId: string) => backendCommands.listThreads(topicId).then(many(Thread)),
  createThread: (topicId: string, name: string) =>
    backendCommands.createThread(topicId, name).then(one(Thread)),
  renameThread: (id: string, name: string) =>
    backendCommands.renameThread(id, name).then(dropAnswer),
  deleteThread: (id: string) => backendCommands.deleteThread(id).then(dropAnswer),
  listMessages: (threadId: string) => backendCommands.listMessages(threadId).then(many(Message)),
  addMessage: (threadId: string, body: string, author: string) =>
    backendCommands.addMessage(threadId, body, author).then(one(Message)),
  deleteMessage: (id: string) => backendCommands.deleteMessage(id).then(dropAnswer),
});

export const filesService = guardService("Files", {
  pickMarkdownFile: () => backendCommands.pickMarkdownFile() as Promise<string>,
  readMarkdownFile: (path: string) => backendCommands.readMarkdownFile(path) as Promise<string>,
  openMarkdownFile: (path: string) => backendCommands.openMarkdownFile(path).then(dropAnswer),
  openLink: (url: string) => backendCommands.openLink(url).then(dropAnswer),
});

export const attachmentsService = guardService("Attachments", {
  uploadAttachment: (projectId: string, filename: string, mimeType: string, data: number[]) =>
    backendCommands.uploadAttachment(projectId, filename, mimeType, data).then(one(Attachment)),
  pickAndUploadAttachment: (projectId: string) =>
    backendCommands.pickAndUploadAttachment(projectId).then(maybe(Attachment)),
  getAttachmentDataUrl: (id: string, projectId: string) =>
    backendCommands.getAttachmentDataUrl(id, projectId) as Promise<string>,
  getAttachmentPath: (id: string, projectId: string) =>
    backendCommands.getAttachmentPath(id, projectId) as Promise<string>,
  deleteAttachment: (id: string, projectId: string) =>
    backendCommands.deleteAttachment(id, projectId).then(dropAnswer),
  listAttachments: (projectId: string) =>
    backendCommands.listAttachments(projectId).then(many(Attachment)),
  addAttachmentReference: (attachmentId: string, contextType: string, contextId: string) =>
    backendCommands.addAttachmentReference(attachmentId, contextType, contextId).then(dropAnswer),
  removeAttachmentReference: (attachmentId: string, contextType: string, contextId: string) =>
    backendCommands.removeAttachmentReference(
      attachmentId,
      contextType,
      contextId,
    ) as Promise<number>,
  countAttachmentReferences: (attachmentId: string) =>
    backendCommands.countAttachmentReferences(attachmentId) as Promise<number>,
  listAttachmentReferences: (attachmentId: string) =>
    backendCommands.listAttachmentReferences(attachmentId).then(many(AttachmentReference)),
  openAttachment: (id: string, projectId: string) =>
    backendCommands.openAttachment(id, projectId).then(dropAnswer),
});

export const atlassianService = guardService("Atlassian", {
  fetchLinkPreview: (url: string) => backendCommands.fetchLinkPreview(url).then(one(LinkPreview)),
});

export const backupsService = guardService("Backups", {
  createBackup: () => backendCommands.createBackup() as Promise<string>,
  listBackups: () => backendCommands.listBackups().then(many(BackupInfo)),
  deleteBackup: (filename: string) => backendCommands.deleteBackup(filename).then(dropAnswer),
  renameBackup: (oldFilename: string, newFilename: string) =>
    backendCommands.renameBackup(oldFilename, newFilename).then(dropAnswer),
  restoreBackup: (filename: string) => backendCommands.restoreBackup(filename).then(dropAnswer),
  pickBackupsFolder: () => backendCommands.pickBackupsFolder() as Promise<string>,
  saveBackupsDir: (path: string) => backendCommands.saveBackupsDir(path).then(dropAnswer),
});

export const dataStepsService = guardService("Data steps", {
  needsMigration: () => backendCommands.needsMigration() as Promise<boolean>,
  runMigration: () => runMigrationOverChannel(),
});

export const settingsService = guardService("Settings", {
  getInfo: () => backendCommands.getInfo().then(one(SettingsInfo)),
  saveConfig: (jsonDataDir: string) => backendCommands.saveConfig(jsonDataDir).then(dropAnswer),
  saveAtlassianConfig: (email: string, jiraToken: string, confluenceToken: string) =>
    backendCommands.saveAtlassianConfig(email, jiraToken, confluenceToken).then(dropAnswer),
  pickFolder: () => backendCommands.pickFolder() as Promise<string>,
  getOverviewFilters: () => backendCommands.getOverviewFilters() as Promise<OverviewFiltersAnswer>,
  saveOverviewFilters: (projectFilter: string, resourceType: string, priorityFilter: string) =>
    backendCommands
      .saveOverviewFilters(projectFilter, resourceType, priorityFilter)
      .then(dropAnswer),
  getDueWindows: () => backendCommands.getDueWindows() as Promise<DueWindowsAnswer>,
  saveDueWindows: (reminderDays: number, deadlineDays: number) =>
    backendCommands.saveDueWindows(reminderDays, deadlineDays).then(dropAnswer),
  getReminderPanelProject: () => backendCommands.getReminderPanelProject() as Promise<string>,
  saveReminderPanelProject: (projectId: string) =>
    backendCommands.saveReminderPanelProject(projectId).then(dropAnswer),
  getTheme: () => backendCommands.getTheme() as Promise<string>,
  setTheme: (name: string) => backendCommands.setTheme(name).then(dropAnswer),
  revealFolder: (path: string) => backendCommands.revealFolder(path).then(dropAnswer),
  seedDemoData: () => backendCommands.seedDemoData().then(dropAnswer),
  purgeAllData: () => backendCommands.purgeAllData().then(dropAnswer),
});
/** Every service object, in the order the areas are listed. */
export const SERVICES = {
  projectsService,
  nodesService,
  wikiService,
  meetingsService,
  actorsService,
  tasksService,
  taskGroupsService,
  statusesService,
  deadlinesService,
  remindersService,
  standupsService,
  topicsService,
  threadsService,
  filesService,
  attachmentsService,
  atlassianService,
  backupsService,
  dataStepsService,
  settingsService,
} as const;
