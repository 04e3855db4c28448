import { keepsWithoutProject, type SectionId } from "./sections";
import type { NavigationTarget } from "./store";

/**
 * Where a link to an item leads: into its project, or, for an item without one, to the personal
 * section when that section exists without a project. Nothing when there is nowhere to go.
 */
export function buildNavigationTarget(
  projectId: string,
  section: SectionId,
  open: NavigationTarget["open"],
  targetId: string,
): NavigationTarget | undefined {
  if (projectId !== "") return { project: "open", id: projectId, section, open, targetId };
  if (keepsWithoutProject(section)) return { project: "close", section, open, targetId };
  return undefined;
}
