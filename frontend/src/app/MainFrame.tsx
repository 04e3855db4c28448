import { memo, useCallback, useEffect, useState } from "react";
import { useProjects } from "../projects";
import { useNavigation } from "../frame/navigation";
import { SearchPalette, paletteMemory } from "./palette/SearchPalette";
import { MainHeader } from "../frame/main/MainHeader";
import { ProjectSectionScreen, globalScreenFor } from "../frame/main/screens";
import { ScreenErrorBoundary } from "../frame/main/ScreenErrorBoundary";
import { useProjectShortcuts, useSearchShortcut, useStrandedGuard } from "../frame/main/shortcuts";
import { loadedOf } from "../frame/shared/LoadFailure";
import { SidebarRail } from "./SidebarRail";

export function MainFrame() {
  const projects = useProjects().data;
  const [paletteOpen, setPaletteOpen] = useState(false);
  // What the palette builds from the records, kept from one opening to the next.
  const [memory] = useState(paletteMemory);
  const openPalette = useCallback(() => setPaletteOpen(true), []);
  const closePalette = useCallback(() => setPaletteOpen(false), []);

  useSearchShortcut(paletteOpen, setPaletteOpen);
  useProjectShortcuts(projects);

  return (
    <div className="flex h-full w-full overflow-hidden bg-neutral-950">
      <FrameBody onSearch={openPalette} />
      {paletteOpen && <SearchPalette onClose={closePalette} memory={memory} />}
    </div>
  );
}

// The rail, the header and the screen: not drawn again when the palette opens or closes.
const FrameBody = memo(function FrameBody({ onSearch }: { onSearch: () => void }) {
  const selectedProjectId = useNavigation((state) => state.selectedProjectId);
  const selectedSection = useNavigation((state) => state.selectedSection);
  const forgetProject = useNavigation((state) => state.forgetProject);
  const projectList = useProjects();
  const projects = projectList.data;

  useStrandedGuard(selectedProjectId, projects);

  // A remembered project that the list no longer holds was deleted, or its folder vanished.
  const listLoaded = projectList.isSuccess;
  useEffect(() => {
    if (!listLoaded || selectedProjectId === null || !projects) return;
    if (!projects.some((project) => project.id === selectedProjectId))
      forgetProject(selectedProjectId);
  }, [listLoaded, projects, selectedProjectId, forgetProject]);

  const listRead = loadedOf(projectList);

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
    <>
      <SidebarRail
        projects={projects ?? []}
        projectsFailure={listRead.state === "failed" ? listRead : undefined}
        onSearch={onSearch}
      />
      <div className="flex min-w-0 flex-1 flex-col">
        <MainHeader projects={projects} />
        <main className="min-h-0 flex-1 overflow-hidden">{screen}</main>
      </div>
    </>
  );
});
