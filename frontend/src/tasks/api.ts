// The operations the task screens call, over the frame's service objects:
// answers come back as the screens' plain models.

import { statusesService, taskGroupsService, tasksService, type ContentMap } from "../frame/bridge";
import {
  toChecklistEntry,
  toStatus,
  toTask,
  toTaskGroup,
  type ChecklistEntry,
  type StatusModel,
  type TaskGroupModel,
  type TaskModel,
} from "./model";

const list =
  <T>(map: (source: unknown) => T) =>
  (answer: readonly unknown[] | null | undefined): T[] =>
    (answer ?? []).map(map);

export const tasksApi = {
  listAll: (): Promise<TaskModel[]> => tasksService.listTasks().then(list(toTask)),
  create: (projectId: string, title: string, startNow = false): Promise<TaskModel> =>
    tasksService.createTask(projectId, title, startNow).then(toTask),
  updateTitle: (id: string, title: string): Promise<void> =>
    tasksService.updateTaskTitle(id, title),
  setStartedAt: (id: string, dateIso: string): Promise<void> =>
    tasksService.setTaskStartedAt(id, dateIso),
  setDoneAt: (id: string, dateIso: string): Promise<void> =>
    tasksService.setTaskDoneAt(id, dateIso),
  setProject: (id: string, projectId: string): Promise<string> =>
    tasksService.setTaskProject(id, projectId),
  setPriority: (id: string, priority: string): Promise<void> =>
    tasksService.setTaskPriority(id, priority),
  setDeadline: (id: string, deadlineId: string): Promise<void> =>
    tasksService.setTaskDeadline(id, deadlineId),
  setGroup: (id: string, groupId: string): Promise<void> => tasksService.setTaskGroup(id, groupId),
  setStatus: (id: string, statusId: string): Promise<void> =>
    tasksService.setTaskStatus(id, statusId),
  setBuiltinStatus: (id: string, status: string): Promise<void> =>
    tasksService.setTaskBuiltinStatus(id, status),
  addDependency: (id: string, blockerId: string): Promise<void> =>
    tasksService.addTaskDependency(id, blockerId),
  removeDependency: (id: string, blockerId: string): Promise<void> =>
    tasksService.removeTaskDependency(id, blockerId),
  setAttributes: (id: string, attributes: ContentMap | null): Promise<void> =>
    tasksService.setTaskAttributes(id, attributes),
  move: (id: string, afterId: string, beforeId: string): Promise<void> =>
    tasksService.moveTask(id, afterId, beforeId),
  addChecklistItem: (taskId: string, text: string): Promise<ChecklistEntry> =>
    tasksService.addChecklistItem(taskId, text).then(toChecklistEntry),
  renameChecklistItem: (taskId: string, itemId: string, text: string): Promise<void> =>
    tasksService.renameChecklistItem(taskId, itemId, text),
  setChecklistItemDone: (taskId: string, itemId: string, done: boolean): Promise<void> =>
    tasksService.setChecklistItemDone(taskId, itemId, done),
  deleteChecklistItem: (taskId: string, itemId: string): Promise<void> =>
    tasksService.deleteChecklistItem(taskId, itemId),
  moveChecklistItem: (taskId: string, itemId: string, toIndex: number): Promise<void> =>
    tasksService.moveChecklistItem(taskId, itemId, toIndex),
  delete: (id: string): Promise<void> => tasksService.deleteTask(id),
};

export const statusesApi = {
  listAll: (): Promise<StatusModel[]> => statusesService.listStatuses().then(list(toStatus)),
  create: (name: string): Promise<StatusModel> => statusesService.createStatus(name).then(toStatus),
  rename: (id: string, name: string): Promise<void> => statusesService.renameStatus(id, name),
  delete: (id: string): Promise<void> => statusesService.deleteStatus(id),
};

export const taskGroupsApi = {
  list: (projectId: string): Promise<TaskGroupModel[]> =>
    taskGroupsService.listTaskGroups(projectId).then(list(toTaskGroup)),
  listAll: (): Promise<TaskGroupModel[]> =>
    taskGroupsService.listAllTaskGroups().then(list(toTaskGroup)),
  create: (projectId: string, name: string): Promise<TaskGroupModel> =>
    taskGroupsService.createTaskGroup(projectId, name).then(toTaskGroup),
  rename: (id: string, name: string): Promise<void> => taskGroupsService.renameTaskGroup(id, name),
  delete: (id: string): Promise<void> => taskGroupsService.deleteTaskGroup(id),
};
