import { useEffect, useRef } from "react";
import { useNavigation } from "../navigation";
import { PROJECT_SHORTCUT_COUNT } from "./geometry";
import { isSomeOverlayOpen } from "./overlayCounter";
import { sectionStanding } from "./sectionStanding";

function withCommand(event: KeyboardEvent): boolean {
  return (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey;
}

/** Ctrl or Cmd with K opens and closes the palette; Escape closes it. */
export function useSearchShortcut(open: boolean, setOpen: (open: boolean) => void): void {
  const latest = useRef({ open, setOpen });
  latest.current = { open, setOpen };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { open: isOpen, setOpen: set } = latest.current;
      if (withCommand(event) && event.key.toLowerCase() === "k") {
        // A dialog of a screen keeps the palette away; the palette's own claim does not.
        if (!isOpen && isSomeOverlayOpen()) return;
        event.preventDefault();
        set(!isOpen);
      } else if (event.key === "Escape" && isOpen) {
        set(false);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

/** Ctrl or Cmd with 1 to 9 opens the project at that place of the list. */
export function useProjectShortcuts(projects: readonly { id: string }[] | undefined): void {
  const latest = useRef(projects);
  latest.current = projects;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!withCommand(event) || !/^[1-9]$/.test(event.key)) return;
      const position = Number(event.key);
      if (position > PROJECT_SHORTCUT_COUNT || isSomeOverlayOpen()) return;
      const project = latest.current?.[position - 1];
      if (!project) return;
      event.preventDefault();
      useNavigation.getState().openProject(project.id);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

/** A project section that the selected project no longer shows falls back to the project's home. */
export function useStrandedGuard(
  selectedProjectId: string | null,
  projects: readonly { id: string; sections: readonly string[] }[] | undefined,
): void {
  const selectedSection = useNavigation((state) => state.selectedSection);
  const visitingSection = useNavigation((state) => state.visitingSection);
  const enabled = projects?.find((project) => project.id === selectedProjectId)?.sections;
  const enabledKey = enabled?.join(",");
  useEffect(() => {
    if (selectedProjectId === null || enabled === undefined) return;
    if (sectionStanding(enabled, selectedSection, visitingSection).standing === "stranded") {
      useNavigation.getState().replaceSection("home");
    }
    // enabledKey stands for the list's contents; a new array with the same sections is no change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [selectedProjectId, enabledKey, selectedSection, visitingSection]);
}
