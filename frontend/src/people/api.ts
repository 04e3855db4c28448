import { actorsService } from "../frame/bridge";
import { toActor } from "./model";

export const actorsApi = {
  listByProject: (projectId: string) =>
    actorsService.listActors(projectId).then((actors) => (actors ?? []).map(toActor)),
  getById: (id: string) => actorsService.getActor(id).then(toActor),
  create: (projectId: string, name: string, lastName: string) =>
    actorsService.createActor(projectId, name, lastName).then(toActor),
  update: (id: string, name: string, lastName: string, attributes: Record<string, unknown>) =>
    actorsService.updateActor(id, name, lastName, attributes),
  delete: (id: string) => actorsService.deleteActor(id),
};
