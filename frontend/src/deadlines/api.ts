import { deadlinesService, remindersService } from "../frame/bridge";
import { toDeadline, toReference, toReminder, type ContextType } from "./model";

// The screens' way to the deadline and reminder commands; answers arrive as the screens' records.

export const deadlinesApi = {
  listByProject: (projectId: string) =>
    deadlinesService.listDeadlines(projectId).then((list) => list.map(toDeadline)),
  listAll: () => deadlinesService.listAllDeadlines().then((list) => list.map(toDeadline)),
  /** `date` goes to the core as it is; the screens send a bare "YYYY-MM-DD". */
  create: (projectId: string, name: string, date: string, description: string) =>
    deadlinesService.createDeadline(projectId, name, date, description).then(toDeadline),
  update: (id: string, name: string, date: string, description: string) =>
    deadlinesService.updateDeadline(id, name, date, description).then(toDeadline),
  setDone: (id: string, done: boolean) =>
    deadlinesService.setDeadlineDone(id, done).then(toDeadline),
  delete: (id: string) => deadlinesService.deleteDeadline(id),
  findReferences: (id: string) =>
    deadlinesService.findDeadlineReferences(id).then((list) => list.map(toReference)),
};

export const remindersApi = {
  // The core stores no project and no context type for the empty text.
  create: (
    projectId: string | null | undefined,
    nodeId: string,
    contextId: string,
    contextType: ContextType | string | null | undefined,
    message: string,
    triggerAt: string,
  ) =>
    remindersService
      .createReminder(projectId ?? "", nodeId, contextId, contextType ?? "", message, triggerAt)
      .then(toReminder),
  listAll: () => remindersService.listReminders().then((list) => list.map(toReminder)),
  getById: (id: string) => remindersService.getReminder(id).then(toReminder),
  update: (id: string, message: string, triggerAt: string) =>
    remindersService.updateReminder(id, message, triggerAt).then(toReminder),
  dismiss: (id: string) => remindersService.dismissReminder(id),
  undismiss: (id: string) => remindersService.undismissReminder(id),
  delete: (id: string) => remindersService.deleteReminder(id),
};
