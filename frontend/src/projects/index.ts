export { projectsApi, toProject } from "./api";
export {
  useProjects,
  useCreateProject,
  useDeleteProject,
  usePickProjectImage,
  useClearProjectImage,
  useSetProjectDeadline,
  useRenameProject,
} from "./queries";
export { PROJECT_COLORS, projectColor, relativeTime, type ProjectModel } from "./model";
export { ProjectAvatar, type AvatarSize } from "./ProjectAvatar";
export { NewProjectPopover, type AnchorRect } from "./NewProjectPopover";
export { DeleteProjectDialog } from "./DeleteProjectDialog";
