import type { ComponentType } from "react";
import {
  isProjectSection,
  useNavigation,
  type PersonalSectionId,
  type ProjectSectionId,
} from "../navigation";
import { Registry } from "../shared/registry";

type ProjectScreen = ComponentType<{ projectId: string }>;
type GlobalScreen = ComponentType;

const projectScreens = new Registry<ProjectScreen>("The project screen");
const globalScreens = new Registry<GlobalScreen>("The screen");

/** A feature's screen for one of a project's sections, or for the project's home. */
export function registerProjectScreen(
  section: "home" | ProjectSectionId,
  screen: ProjectScreen,
): void {
  projectScreens.add(section, screen);
}

/** A feature's screen for a section outside any project. */
export function registerGlobalScreen(section: PersonalSectionId, screen: GlobalScreen): void {
  globalScreens.add(section, screen);
}

export function globalScreenFor(section: string): GlobalScreen | undefined {
  if (section === "home" || isProjectSection(section)) return undefined;
  return globalScreens.get(section);
}

export function ProjectSectionScreen({ projectId }: { projectId: string }) {
  const section = useNavigation((state) => state.selectedSection);
  const Screen =
    (section === "home" || isProjectSection(section) ? projectScreens.get(section) : undefined) ??
    projectScreens.get("home");
  return Screen ? <Screen projectId={projectId} /> : null;
}
