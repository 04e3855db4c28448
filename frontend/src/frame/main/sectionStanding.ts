import { isProjectSection, type ProjectSectionId, type SectionId } from "../navigation/sections";

export type SectionStanding =
  | { standing: "owned" }
  | { standing: "visiting"; section: ProjectSectionId }
  | { standing: "stranded"; section: ProjectSectionId };

export function sectionStanding(
  enabled: readonly string[],
  selected: SectionId,
  visiting: string | null,
): SectionStanding {
  if (!isProjectSection(selected)) return { standing: "owned" };
  if (enabled.includes(selected)) return { standing: "owned" };
  if (visiting === selected) return { standing: "visiting", section: selected };
  return { standing: "stranded", section: selected };
}
