import type { ContentMap, CreateNodeRequest } from "./models";
import { invoke, type ShellChannel } from "./shell";

/**
 * One wrapper per core command, in the core's registration order. Each sends the command's name
 * and its arguments under their camelCase keys, and hands back the raw answer; nothing is
 * converted or checked here. Callers pass the empty text for an absent id or date.
 */
export const backendCommands = {
  getInfo: () => invoke("get_info", {}),
  saveConfig: (jsonDataDir: string) => invoke("save_config", { jsonDataDir }),
  saveAtlassianConfig: (email: string, jiraToken: string, confluenceToken: string) =>
    invoke("save_atlassian_config", { email, jiraToken, confluenceToken }),
  pickFolder: () => invoke("pick_folder", {}),
  getOverviewFilters: () => invoke("get_overview_filters", {}),
  saveOverviewFilters: (projectFilter: string, resourceType: string, priorityFilter: string) =>
    invoke("save_overview_filters", { projectFilter, resourceType, priorityFilter }),
  getDueWindows: () => invoke("get_due_windows", {}),
  saveDueWindows: (reminderDays: number, deadlineDays: number) =>
    invoke("save_due_windows", { reminderDays, deadlineDays }),
  getReminderPanelProject: () => invoke("get_reminder_panel_project", {}),
  saveReminderPanelProject: (projectId: string) =>
    invoke("save_reminder_panel_project", { projectId }),
  getTheme: () => invoke("get_theme", {}),
  setTheme: (name: string) => invoke("set_theme", { name }),
  revealFolder: (path: string) => invoke("reveal_folder", { path }),
  openUrl: (url: string) => invoke("open_url", { url }),
  needsMigration: () => invoke("needs_migration", {}),
  runMigration: (onEvent: ShellChannel) => invoke("run_migration", { onEvent }),
  createBackup: () => invoke("create_backup", {}),
  listBackups: () => invoke("list_backups", {}),
  deleteBackup: (filename: string) => invoke("delete_backup", { filename }),
  renameBackup: (oldFilename: string, newFilename: string) =>
    invoke("rename_backup", { oldFilename, newFilename }),
  restoreBackup: (filename: string) => invoke("restore_backup", { filename }),
  pickBackupsFolder: () => invoke("pick_backups_folder", {}),
  saveBackupsDir: (path: string) => invoke("save_backups_dir", { path }),
  listProjects: () => invoke("list_projects", {}),
  createProject: (name: string) => invoke("create_project", { name }),
  renameProject: (id: string, name: string) => invoke("rename_project", { id, name }),
  pickAndSetProjectImage: (id: string) => invoke("pick_and_set_project_image", { id }),
  clearProjectImage: (id: string) => invoke("clear_project_image", { id }),
  setProjectDeadline: (id: string, deadlineId: string) =>
    invoke("set_project_deadline", { id, deadlineId }),
  setProjectSections: (id: string, sections: string[]) =>
    invoke("set_project_sections", { id, sections }),
  getNodeTree: (contextId: string, contextType: string) =>
    invoke("get_node_tree", { contextId, contextType }),
  getNodeDefinitions: () => invoke("get_node_definitions", {}),
  ensureNodeContext: (contextId: string, contextType: string, projectId: string) =>
    invoke("ensure_node_context", { contextId, contextType, projectId }),
  createNode: (req: CreateNodeRequest) => invoke("create_node", { req }),
  createNodeAfter: (contextId: string, contextType: string, afterId: string, nodeType: string) =>
    invoke("create_node_after", { contextId, contextType, afterId, nodeType }),
  updateNodeContent: (
    contextId: string,
    contextType: string,
    id: string,
    content: ContentMap | null,
  ) => invoke("update_node_content", { contextId, contextType, id, content }),
  moveNode: (
    contextId: string,
    contextType: string,
    id: string,
    newParentId: string,
    position: number,
  ) => invoke("move_node", { contextId, contextType, id, newParentId, position }),
  deleteNode: (contextId: string, contextType: string, id: string) =>
    invoke("delete_node", { contextId, contextType, id }),
  listWikiPages: (projectId: string) => invoke("list_wiki_pages", { projectId }),
  listWikiPagesWithNodes: (projectId: string) =>
    invoke("list_wiki_pages_with_nodes", { projectId }),
  getWikiPage: (id: string) => invoke("get_wiki_page", { id }),
  findWikiBacklinks: (pageId: string) => invoke("find_wiki_backlinks", { pageId }),
  createWikiPage: (projectId: string, parentPageId: string, title: string) =>
    invoke("create_wiki_page", { projectId, parentPageId, title }),
  renameWikiPage: (id: string, title: string) => invoke("rename_wiki_page", { id, title }),
  deleteWikiPage: (id: string) => invoke("delete_wiki_page", { id }),
  listMeetings: (projectId: string) => invoke("list_meetings", { projectId }),
  getMeeting: (id: string) => invoke("get_meeting", { id }),
  createMeeting: (projectId: string, title: string, dateIso: string) =>
    invoke("create_meeting", { projectId, title, dateIso }),
  updateMeeting: (id: string, title: string, dateIso: string) =>
    invoke("update_meeting", { id, title, dateIso }),
  deleteMeeting: (id: string) => invoke("delete_meeting", { id }),
  listActors: (projectId: string) => invoke("list_actors", { projectId }),
  getActor: (id: string) => invoke("get_actor", { id }),
  createActor: (projectId: string, name: string, lastName: string) =>
    invoke("create_actor", { projectId, name, lastName }),
  updateActor: (id: string, name: string, lastName: string, attributes: ContentMap | null) =>
    invoke("update_actor", { id, name, lastName, attributes }),
  deleteActor: (id: string) => invoke("delete_actor", { id }),
  deleteProject: (id: string) => invoke("delete_project", { id }),
  listTasks: () => invoke("list_tasks", {}),
  createTask: (projectId: string, title: string, startNow: boolean) =>
    invoke("create_task", { projectId, title, startNow }),
  updateTaskTitle: (id: string, title: string) => invoke("update_task_title", { id, title }),
  addChecklistItem: (taskId: string, text: string) =>
    invoke("add_checklist_item", { taskId, text }),
  renameChecklistItem: (taskId: string, itemId: string, text: string) =>
    invoke("rename_checklist_item", { taskId, itemId, text }),
  setChecklistItemDone: (taskId: string, itemId: string, done: boolean) =>
    invoke("set_checklist_item_done", { taskId, itemId, done }),
  deleteChecklistItem: (taskId: string, itemId: string) =>
    invoke("delete_checklist_item", { taskId, itemId }),
  moveChecklistItem: (taskId: string, itemId: string, toIndex: number) =>
    invoke("move_checklist_item", { taskId, itemId, toIndex }),
  moveTask: (id: string, afterId: string, beforeId: string) =>
    invoke("move_task", { id, afterId, beforeId }),
  setTaskStartedAt: (id: string, dateIso: string) => invoke("set_task_started_at", { id, dateIso }),
  setTaskDoneAt: (id: string, dateIso: string) => invoke("set_task_done_at", { id, dateIso }),
  setTaskProject: (id: string, projectId: string) => invoke("set_task_project", { id, projectId }),
  setTaskPriority: (id: string, priority: string) => invoke("set_task_priority", { id, priority }),
  addTaskDependency: (id: string, blockerId: string) =>
    invoke("add_task_dependency", { id, blockerId }),
  removeTaskDependency: (id: string, blockerId: string) =>
    invoke("remove_task_dependency", { id, blockerId }),
  setTaskDeadline: (id: string, deadlineId: string) =>
    invoke("set_task_deadline", { id, deadlineId }),
  setTaskGroup: (id: string, groupId: string) => invoke("set_task_group", { id, groupId }),
  setTaskStatus: (id: string, statusId: string) => invoke("set_task_status", { id, statusId }),
  setTaskBuiltinStatus: (id: string, status: string) =>
    invoke("set_task_builtin_status", { id, status }),
  setTaskAttributes: (id: string, attributes: ContentMap | null) =>
    invoke("set_task_attributes", { id, attributes }),
  deleteTask: (id: string) => invoke("delete_task", { id }),
  listTaskGroups: (projectId: string) => invoke("list_task_groups", { projectId }),
  listAllTaskGroups: () => invoke("list_all_task_groups", {}),
  createTaskGroup: (projectId: string, name: string) =>
    invoke("create_task_group", { projectId, name }),
  renameTaskGroup: (id: string, name: string) => invoke("rename_task_group", { id, name }),
  deleteTaskGroup: (id: string) => invoke("delete_task_group", { id }),
  listStatuses: () => invoke("list_statuses", {}),
  createStatus: (name: string) => invoke("create_status", { name }),
  renameStatus: (id: string, name: string) => invoke("rename_status", { id, name }),
  deleteStatus: (id: string) => invoke("delete_status", { id }),
  listDeadlines: (projectId: string) => invoke("list_deadlines", { projectId }),
  listAllDeadlines: () => invoke("list_all_deadlines", {}),
  createDeadline: (projectId: string, name: string, dateIso: string, description: string) =>
    invoke("create_deadline", { projectId, name, dateIso, description }),
  updateDeadline: (id: string, name: string, dateIso: string, description: string) =>
    invoke("update_deadline", { id, name, dateIso, description }),
  setDeadlineDone: (id: string, done: boolean) => invoke("set_deadline_done", { id, done }),
  deleteDeadline: (id: string) => invoke("delete_deadline", { id }),
  findDeadlineReferences: (id: string) => invoke("find_deadline_references", { id }),
  createReminder: (
    projectId: string,
    nodeId: string,
    contextId: string,
    contextType: string,
    message: string,
    triggerAtIso: string,
  ) =>
    invoke("create_reminder", { projectId, nodeId, contextId, contextType, message, triggerAtIso }),
  updateReminder: (id: string, message: string, triggerAtIso: string) =>
    invoke("update_reminder", { id, message, triggerAtIso }),
  getReminder: (id: string) => invoke("get_reminder", { id }),
  listReminders: () => invoke("list_reminders", {}),
  dismissReminder: (id: string) => invoke("dismiss_reminder", { id }),
  undismissReminder: (id: string) => invoke("undismiss_reminder", { id }),
  deleteReminder: (id: string) => invoke("delete_reminder", { id }),
  getStandupDay: (projectId: string, day: string) => invoke("get_standup_day", { projectId, day }),
  createStandup: (projectId: string, day: string) => invoke("create_standup", { projectId, day }),
  deleteStandup: (id: string) => invoke("delete_standup", { id }),
  listStandups: (projectId: string) => invoke("list_standups", { projectId }),
  listTopics: (projectId: string) => invoke("list_topics", { projectId }),
  getTopic: (id: string) => invoke("get_topic", { id }),
  createTopic: (projectId: string, name: string, description: string) =>
    invoke("create_topic", { projectId, name, description }),
  updateTopic: (id: string, name: string, description: string) =>
    invoke("update_topic", { id, name, description }),
  deleteTopic: (id: string) => invoke("delete_topic", { id }),
  closeTopic: (id: string, resolution: string) => invoke("close_topic", { id, resolution }),
  reopenTopic: (id: string) => invoke("reopen_topic", { id }),
  setTopicResolution: (id: string, resolution: string) =>
    invoke("set_topic_resolution", { id, resolution }),
  addTopicLink: (
    topicId: string,
    resourceId: string,
    resourceType: string,
    resourceTitle: string,
  ) => invoke("add_topic_link", { topicId, resourceId, resourceType, resourceTitle }),
  removeTopicLink: (topicId: string, linkId: string) =>
    invoke("remove_topic_link", { topicId, linkId }),
  saveTopicDescriptionNodes: (topicId: string, nodesJson: string) =>
    invoke("save_topic_description_nodes", { topicId, nodesJson }),
  listThreads: (topicId: string) => invoke("list_threads", { topicId }),
  createThread: (topicId: string, name: string) => invoke("create_thread", { topicId, name }),
  renameThread: (id: string, name: string) => invoke("rename_thread", { id, name }),
  deleteThread: (id: string) => invoke("delete_thread", { id }),
  listMessages: (threadId: string) => invoke("list_messages", { threadId }),
  addMessage: (threadId: string, body: string, author: string) =>
    invoke("add_message", { threadId, body, author }),
  deleteMessage: (id: string) => invoke("delete_message", { id }),
  pickMarkdownFile: () => invoke("pick_markdown_file", {}),
  readMarkdownFile: (path: string) => invoke("read_markdown_file", { path }),
  openMarkdownFile: (path: string) => invoke("open_markdown_file", { path }),
  openLink: (url: string) => invoke("open_link", { url }),
  uploadAttachment: (projectId: string, filename: string, mimeType: string, data: number[]) =>
    invoke("upload_attachment", { projectId, filename, mimeType, data }),
  pickAndUploadAttachment: (projectId: string) =>
    invoke("pick_and_upload_attachment", { projectId }),
  getAttachmentDataUrl: (id: string, projectId: string) =>
    invoke("get_attachment_data_url", { id, projectId }),
  getAttachmentPath: (id: string, projectId: string) =>
    invoke("get_attachment_path", { id, projectId }),
  deleteAttachment: (id: string, projectId: string) =>
    invoke("delete_attachment", { id, projectId }),
  listAttachments: (projectId: string) => invoke("list_attachments", { projectId }),
  addAttachmentReference: (attachmentId: string, contextType: string, contextId: string) =>
    invoke("add_attachment_reference", { attachmentId, contextType, contextId }),
  removeAttachmentReference: (attachmentId: string, contextType: string, contextId: string) =>
    invoke("remove_attachment_reference", { attachmentId, contextType, contextId }),
  countAttachmentReferences: (attachmentId: string) =>
    invoke("count_attachment_references", { attachmentId }),
  listAttachmentReferences: (attachmentId: string) =>
    invoke("list_attachment_references", { attachmentId }),
  openAttachment: (id: string, projectId: string) => invoke("open_attachment", { id, projectId }),
  fetchLinkPreview: (url: string) => invoke("fetch_link_preview", { url }),
  seedDemoData: () => invoke("seed_demo_data", {}),
  purgeAllData: () => invoke("purge_all_data", {}),
};

export type BackendCommands = typeof backendCommands;
