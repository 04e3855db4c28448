import { standupsService } from "../frame/bridge";
import { toStandup } from "./model";

export const standupsApi = {
  list: (projectId: string) =>
    standupsService.listStandups(projectId).then((list) => (list ?? []).map(toStandup)),
  day: (projectId: string, day: string) =>
    standupsService
      .getStandupDay(projectId, day)
      .then((standup) => (standup ? toStandup(standup) : null)),
  create: (projectId: string, day: string) =>
    standupsService.createStandup(projectId, day).then(toStandup),
  delete: (id: string) => standupsService.deleteStandup(id),
};
