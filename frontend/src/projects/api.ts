// The operations the project screens call, over the frame's service object.

import { projectsService } from "../frame/bridge";
import { normalizeSections, projectSectionsOf } from "../frame/navigation";
import { toProject as toProjectWith, type ProjectModel } from "./model";

// A missing or null list means "never chosen", which gives the default sections.
const sectionsOf = (sections: unknown) =>
  projectSectionsOf(Array.isArray(sections) ? sections : null);

export const toProject = (source: unknown): ProjectModel => toProjectWith(source, sectionsOf);

export const projectsApi = {
  list: (): Promise<ProjectModel[]> =>
    projectsService
      .listProjects()
      .then((answer: readonly unknown[] | null) => (answer ?? []).map(toProject)),
  create: (name: string): Promise<ProjectModel> =>
    projectsService.createProject(name).then(toProject),
  rename: (id: string, name: string): Promise<void> => projectsService.renameProject(id, name),
  delete: (id: string): Promise<void> => projectsService.deleteProject(id),
  pickAndSetImage: (id: string): Promise<ProjectModel | null> =>
    projectsService
      .pickAndSetProjectImage(id)
      .then((answer) => (answer === null ? null : toProject(answer))),
  clearImage: (id: string): Promise<void> => projectsService.clearProjectImage(id),
  setDeadline: (id: string, deadlineId: string | null): Promise<void> =>
    projectsService.setProjectDeadline(id, deadlineId ?? ""),
  setSections: (id: string, sections: readonly string[]): Promise<ProjectModel> =>
    projectsService.setProjectSections(id, normalizeSections(sections)).then(toProject),
};
