import { threadsService, topicsService } from "../frame/bridge";
import type { RttNode } from "../editor";
import { toMessage, toThread, toTopic, toTopicLink } from "./model";

export const topicsApi = {
  listByProject: (projectId: string) =>
    topicsService.listTopics(projectId).then((topics) => (topics ?? []).map(toTopic)),
  getByID: (id: string) => topicsService.getTopic(id).then(toTopic),
  create: (projectId: string, name: string, description = "") =>
    topicsService.createTopic(projectId, name, description).then(toTopic),
  update: (id: string, name: string, description: string) =>
    topicsService.updateTopic(id, name, description).then(toTopic),
  delete: (id: string) => topicsService.deleteTopic(id),
  addLink: (topicId: string, resourceId: string, resourceType: string, resourceTitle: string) =>
    topicsService.addTopicLink(topicId, resourceId, resourceType, resourceTitle).then(toTopicLink),
  removeLink: (topicId: string, linkId: string) => topicsService.removeTopicLink(topicId, linkId),
  saveDescriptionNodes: (topicId: string, nodes: readonly RttNode[]) =>
    topicsService.saveTopicDescriptionNodes(topicId, JSON.stringify(nodes)),
  close: (id: string, resolution: string) => topicsService.closeTopic(id, resolution),
  reopen: (id: string) => topicsService.reopenTopic(id),
  setResolution: (id: string, resolution: string) =>
    topicsService.setTopicResolution(id, resolution),
};

export const threadsApi = {
  listByTopic: (topicId: string) =>
    threadsService.listThreads(topicId).then((threads) => (threads ?? []).map(toThread)),
  create: (topicId: string, name: string) =>
    threadsService.createThread(topicId, name).then(toThread),
  rename: (id: string, name: string) => threadsService.renameThread(id, name),
  delete: (id: string) => threadsService.deleteThread(id),
  listMessages: (threadId: string) =>
    threadsService.listMessages(threadId).then((messages) => (messages ?? []).map(toMessage)),
  addMessage: (threadId: string, body: string, author = "") =>
    threadsService.addMessage(threadId, body, author).then(toMessage),
  deleteMessage: (id: string) => threadsService.deleteMessage(id),
};
