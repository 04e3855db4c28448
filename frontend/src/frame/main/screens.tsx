import type { ComponentType } from "react";
import { DeadlinesScreen } from "../../deadlines/DeadlinesScreen";
import { ProjectHomeScreen } from "../../home/ProjectHomeScreen";
import { RemindersScreen } from "../../reminders/RemindersScreen";
import { MeetingsSection } from "../../meetings/MeetingsSection";
import { OverviewScreen } from "../../overview/OverviewScreen";
import { PeopleScreen } from "../../people/PeopleScreen";
import { SettingsScreen } from "../../settings/SettingsScreen";
import { StandupsScreen } from "../../standups/StandupsScreen";
import { TasksSection } from "../../tasks/TasksSection";
import { TopicsSection } from "../../topics/TopicsSection";
import { WikiSection } from "../../wiki/WikiSection";
import { isProjectSection, useNavigation } from "../navigation";

type ProjectScreen = ComponentType<{ projectId: string }>;
type GlobalScreen = ComponentType;

export const PROJECT_SCREENS: Record<
  "home" | "wiki" | "meetings" | "topics" | "actors" | "deadlines" | "standups",
  ProjectScreen
> = {
  home: ProjectHomeScreen,
  wiki: WikiSection,
  meetings: MeetingsSection,
  topics: TopicsSection,
  actors: PeopleScreen,
  deadlines: DeadlinesScreen,
  standups: StandupsScreen,
};

export const GLOBAL_SCREENS: Record<"overview" | "tasks" | "reminders" | "settings", GlobalScreen> =
  {
    overview: OverviewScreen,
    tasks: TasksSection,
    reminders: RemindersScreen,
    settings: SettingsScreen,
  };

export function globalScreenFor(section: string): GlobalScreen | undefined {
  if (section === "home" || isProjectSection(section)) return undefined;
  return Object.hasOwn(GLOBAL_SCREENS, section)
    ? GLOBAL_SCREENS[section as keyof typeof GLOBAL_SCREENS]
    : undefined;
}

export function ProjectSectionScreen({ projectId }: { projectId: string }) {
  const section = useNavigation((state) => state.selectedSection);
  const Screen =
    section === "home" || isProjectSection(section)
      ? PROJECT_SCREENS[section as keyof typeof PROJECT_SCREENS]
      : PROJECT_SCREENS.home;
  return <Screen projectId={projectId} />;
}
