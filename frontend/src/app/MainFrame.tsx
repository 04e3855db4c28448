import { useEffect, useState } from "react";
import { useProjects } from "../projects";
import { useNavigation } from "../frame/navigation";
import { SearchPalette } from "./palette/SearchPalette";
import { MainHeader } from "../frame/main/MainHeader";
import { ProjectSectionScreen, globalScreenFor } from "../frame/main/screens";
import { ScreenErrorBoundary } from "../frame/main/ScreenErrorBoundary";
import { useProjectShortcuts, useSearchShortcut, useStrandedGuard } from "../frame/main/shortcuts";
import { SidebarRail } from "./SidebarRail";

export function MainFrame() {
  const selectedProjectId = useNavigation((state) => state.selectedProjectId);
  const selectedSection = useNavigation((state) => state.selectedSection);
  const forgetProject = useNavigation((state) => state.forgetProject);
  const projectList = useProjects();
  const projects = projectList.data;
  const [paletteOpen, setPaletteOpen] = useState(false);

  useSearchShortcut(paletteOpen, setPaletteOpen);
  useProjectShortcuts(projects);
  useStrandedGuard(selectedProjectId, projects);

  // A remembered project that the list no longer holds was deleted, or its folder vanished.
  const listLoaded = projectList.isSuccess;
  useEffect(() => {
    if (!listLoaded || selectedProjectId === null || !projects) return;
    if (!projects.some((project) => project.id === selectedProjectId))
      forgetProject(selectedProjectId);
  }, [listLoaded, projects, selectedProjectId, forgetProject]);

  const Global = globalScreenFor(selectedSection);
  let screen;
  if (Global) {
    screen = (
      <ScreenErrorBoundary key={selectedSection}>
        <Global />
      </ScreenErrorBoundary>
    );
  } else if (selectedProjectId !== null) {
    screen = (
      <ScreenErrorBoundary key={`${selectedProjectId}:${selectedSection}`}>
        <ProjectSectionScreen projectId={selectedProjectId} />
      </ScreenErrorBoundary>
    );
  } else {
    const Overview = globalScreenFor("overview");
    screen = <ScreenErrorBoundary key="overview">{Overview && <Overview />}</ScreenErrorBoundary>;
  }

  return (
    <div className="flex h-full w-full overflow-hidden bg-neutral-950">
      <SidebarRail projects={projects ?? []} onSearch={() => setPaletteOpen(true)} />
      <div className="flex min-w-0 flex-1 flex-col">
        <MainHeader projects={projects} />
        <main className="min-h-0 flex-1 overflow-hidden">{screen}</main>
      </div>
      {paletteOpen && <SearchPalette onClose={() => setPaletteOpen(false)} />}
    </div>
  );
}
