import { useState, type ReactNode } from "react";
import { ChevronDown, PanelLeftClose, PanelLeftOpen, Plus, Search } from "lucide-react";
import { NewProjectPopover, ProjectAvatar, type ProjectModel } from "../projects";
import { StorageNote } from "../settings/StorageNote";
import { useNavigation, type ProjectSectionId, type SectionId } from "../frame/navigation";
import { joinClasses } from "../frame/shared/classes";
import { useSectionLists } from "../frame/main/frameQueries";
import { railWidth } from "../frame/main/geometry";
import { NamedIcon } from "../frame/main/icons";
import { commandKeyHint, commandKeyShortcuts } from "../frame/main/keyHints";
import {
  countOfReads,
  railCounts,
  shownCount,
  type RailCount,
  type RailCountValue,
} from "../frame/main/railCounts";
import { LoadedFailure, type ReadFailure, type ReadLike } from "../frame/shared/LoadFailure";
import { buildRailModel, railRowTitle, type RailRow } from "../frame/main/railModel";
import { useRailStore } from "../frame/main/railStore";
import { SectionsEditor } from "./SectionsEditor";

const PRODUCT_NAME = "Ordelin";
const SEARCH_HINT = commandKeyHint("K");

type Counts = Partial<Record<SectionId, RailCountValue>>;

// The registry is closed before anything is drawn, so the same hooks run on every render.
function registeredCounts(count: (entry: RailCount) => (() => RailCountValue) | undefined) {
  const counts: Counts = {};
  for (const [section, entry] of railCounts.entries()) {
    const counted = count(entry);
    if (counted) counts[section as SectionId] = counted();
  }
  return counts;
}

/** The counts that are numbers: a list that could not be read says nothing of its size. */
function knownCounts(counts: Counts): Partial<Record<SectionId, number>> {
  return Object.fromEntries(
    Object.entries(counts).filter(
      (entry): entry is [string, number] => typeof entry[1] === "number",
    ),
  );
}

function usePersonalCounts(): Counts {
  return registeredCounts((entry) => entry.usePersonal);
}

function useProjectCounts(projectId: string | null): Counts {
  const lists = useSectionLists(projectId);
  const length = (list: ReadLike & { data?: readonly unknown[] }) =>
    countOfReads([list], () => list.data?.length);
  return {
    wiki: length(lists.wiki),
    meetings: length(lists.meetings),
    topics: length(lists.topics),
    actors: length(lists.actors),
    deadlines: length(lists.deadlines),
    standups: length(lists.standups),
    ...registeredCounts((entry) => entry.useProject && (() => entry.useProject!(projectId))),
  };
}

export function SidebarRail({
  projects,
  projectsFailure,
  onSearch,
}: {
  projects: readonly ProjectModel[];
  /** Why the project list could not be read; the rail says so rather than list no project. */
  projectsFailure?: ReadFailure;
  onSearch: () => void;
}) {
  const expanded = useRailStore((state) => state.expanded);
  const toggleExpanded = useRailStore((state) => state.toggleExpanded);
  const {
    selectedProjectId,
    selectedSection,
    visitingSection,
    openProject,
    showPersonal,
    selectSection,
  } = useNavigation();
  const model = buildRailModel(projects, { selectedProjectId, selectedSection, visitingSection });
  const personalCounts = usePersonalCounts();
  const projectCounts = useProjectCounts(selectedProjectId);
  const [newProjectAnchor, setNewProjectAnchor] = useState<DOMRect | undefined>();
  const [editorAnchor, setEditorAnchor] = useState<HTMLElement | undefined>();
  const openEntry = model.projects.find((entry) => entry.open);

  const newProjectButton = (
    <button
      type="button"
      title="New project"
      aria-label="New project"
      className="rounded-md p-1 text-neutral-500 hover:bg-neutral-800 hover:text-neutral-200"
      onClick={(event) => setNewProjectAnchor(event.currentTarget.getBoundingClientRect())}
    >
      <Plus className="h-3.5 w-3.5" />
    </button>
  );

  return (
    <nav
      aria-label="Main"
      className="flex h-full shrink-0 flex-col overflow-hidden border-r border-neutral-800 bg-shell"
      style={{ width: railWidth(expanded) }}
    >
      {expanded ? (
        <>
          <div className="flex items-center gap-2 px-3 pb-2 pt-3">
            <span className="flex h-6 w-6 items-center justify-center rounded-md bg-brand text-xs font-bold text-primary-foreground">
              {PRODUCT_NAME[0]}
            </span>
            <span className="flex-1 text-sm font-semibold text-neutral-100">{PRODUCT_NAME}</span>
            <RailIconButton title="Collapse sidebar" onClick={toggleExpanded}>
              <PanelLeftClose className="h-4 w-4" />
            </RailIconButton>
          </div>
          <div className="px-2">
            <button
              type="button"
              title={railRowTitle("Search everything", { hint: SEARCH_HINT })}
              aria-label={railRowTitle("Search everything", { hint: SEARCH_HINT })}
              aria-keyshortcuts={commandKeyShortcuts("K")}
              className="flex w-full items-center gap-2 rounded-md border border-neutral-800 px-2 py-1.5 text-sm text-neutral-400 hover:text-neutral-200"
              onClick={onSearch}
            >
              <Search className="h-4 w-4 shrink-0" aria-hidden="true" />
              <span className="flex-1 text-left">Search everything</span>
              <KeyHint hint={SEARCH_HINT} />
            </button>
          </div>
          <div className="min-h-0 flex-1 overflow-y-auto px-2 py-2">
            <section role="group" aria-label="Personal" className="mb-3">
              <p className="px-2 py-1 text-2xs font-semibold uppercase tracking-wider text-neutral-500">
                Personal
              </p>
              {model.personal.map((row) => (
                <RailRowButton
                  key={row.section}
                  row={row}
                  count={personalCounts[row.section]}
                  onClick={() => showPersonal(row.section)}
                />
              ))}
            </section>
            <section role="group" aria-label="Projects">
              <div className="flex items-center justify-between px-2 py-1">
                <p className="text-2xs font-semibold uppercase tracking-wider text-neutral-500">
                  Projects
                </p>
                {newProjectButton}
              </div>
              {projectsFailure && (
                <LoadedFailure
                  loaded={projectsFailure}
                  title="Couldn't load the projects"
                  className="px-2"
                />
              )}
              {model.projects.map((entry, position) => (
                <div key={entry.project.id}>
                  <button
                    type="button"
                    title={railRowTitle(entry.project.name, { hint: entry.shortcut })}
                    aria-label={railRowTitle(entry.project.name, { hint: entry.shortcut })}
                    aria-keyshortcuts={entry.shortcut && commandKeyShortcuts(String(position + 1))}
                    className={joinClasses(
                      "flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm text-neutral-300 hover:bg-neutral-800/60 hover:text-neutral-100",
                      entry.open && "font-medium text-neutral-100",
                    )}
                    onClick={() => openProject(entry.project.id)}
                  >
                    <ProjectAvatar project={entry.project} size="sm" />
                    {/* One line, cut: the button's title holds the whole name. */}
                    <span className="min-w-0 flex-1 truncate">{entry.project.name}</span>
                    {entry.shortcut && <KeyHint hint={entry.shortcut} />}
                    {entry.open && (
                      <ChevronDown className="h-3.5 w-3.5 shrink-0 text-neutral-500" />
                    )}
                  </button>
                  {entry.sections && (
                    <div
                      role="group"
                      aria-label={`${entry.project.name} sections`}
                      className="mb-1 ml-4 border-l border-neutral-800 pl-1"
                    >
                      {entry.sections.map((row) => (
                        <RailRowButton
                          key={row.section}
                          row={row}
                          count={row.section === "home" ? undefined : projectCounts[row.section]}
                          onClick={() => selectSection(row.section)}
                        />
                      ))}
                      <button
                        type="button"
                        title="Add section"
                        className="flex w-full items-center gap-2 rounded-md px-2 py-1 text-left text-xs text-neutral-500 hover:text-neutral-200"
                        onClick={(event) => setEditorAnchor(event.currentTarget)}
                      >
                        <Plus className="h-3.5 w-3.5" aria-hidden="true" />
                        Add section
                      </button>
                    </div>
                  )}
                </div>
              ))}
            </section>
          </div>
          <div className="border-t border-neutral-800 px-2 py-2">
            <RailRowButton row={model.settings} onClick={() => selectSection("settings")} />
            <StorageNote />
          </div>
        </>
      ) : (
        <>
          <div className="flex flex-col items-center gap-1 py-3">
            <RailIconButton
              title={railRowTitle("Search everything", { hint: SEARCH_HINT })}
              onClick={onSearch}
            >
              <Search className="h-4 w-4" />
            </RailIconButton>
            {model.personal.map((row) => (
              <RailIconRow key={row.section} row={row} onClick={() => showPersonal(row.section)} />
            ))}
          </div>
          <div className="mx-3 border-t border-neutral-800" />
          <div className="flex min-h-0 flex-1 flex-col items-center gap-1 overflow-y-auto py-2">
            {model.projects.map((entry) => (
              <div key={entry.project.id} className="flex flex-col items-center gap-1">
                <button
                  type="button"
                  title={railRowTitle(entry.project.name, { hint: entry.shortcut })}
                  aria-label={railRowTitle(entry.project.name, { hint: entry.shortcut })}
                  className={joinClasses("rounded-md p-1", entry.open && "ring-1 ring-edge")}
                  onClick={() => openProject(entry.project.id)}
                >
                  <ProjectAvatar project={entry.project} size="sm" />
                </button>
                {entry.sections?.map((row) => (
                  <RailIconRow
                    key={row.section}
                    row={row}
                    onClick={() => selectSection(row.section)}
                  />
                ))}
              </div>
            ))}
          </div>
          <div className="flex flex-col items-center gap-1 border-t border-neutral-800 py-2">
            {newProjectButton}
            <RailIconRow row={model.settings} onClick={() => selectSection("settings")} />
            <RailIconButton title="Expand sidebar" onClick={toggleExpanded}>
              <PanelLeftOpen className="h-4 w-4" />
            </RailIconButton>
          </div>
        </>
      )}
      {newProjectAnchor && (
        <NewProjectPopover
          anchor={newProjectAnchor}
          onClose={() => setNewProjectAnchor(undefined)}
        />
      )}
      {editorAnchor && openEntry && (
        <SectionsEditor
          project={openEntry.project}
          anchor={editorAnchor}
          counts={knownCounts(projectCounts) as Partial<Record<ProjectSectionId, number>>}
          onClose={() => setEditorAnchor(undefined)}
        />
      )}
    </nav>
  );
}

// A shortcut's hint, drawn but not part of the button's text: the button's name carries it after
// the visible words, and speech input says those words, not the keys.
function KeyHint({ hint }: { hint: string }) {
  return (
    <kbd
      aria-hidden="true"
      data-hint={hint}
      className="shrink-0 font-mono text-2xs text-neutral-400 after:content-[attr(data-hint)]"
    />
  );
}

function RailIconButton({
  title,
  onClick,
  children,
}: {
  title: string;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      className="rounded-md p-1.5 text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200"
      onClick={onClick}
    >
      {children}
    </button>
  );
}

function RailRowButton({
  row,
  count,
  onClick,
}: {
  row: RailRow;
  count?: RailCountValue;
  onClick: () => void;
}) {
  const title = railRowTitle(row.label, { visiting: row.visiting });
  const shown = shownCount(count);
  const failed = typeof shown === "object" ? `Couldn't count: ${shown.failed}` : undefined;
  return (
    <button
      type="button"
      title={title}
      aria-label={
        typeof shown === "number"
          ? `${title} ${shown}`
          : failed !== undefined
            ? `${title} ! ${failed}`
            : title
      }
      aria-current={row.current ? "page" : undefined}
      className={joinClasses(
        "flex w-full items-center gap-2 rounded-md px-2 py-1 text-left text-sm text-neutral-400 hover:bg-neutral-800/60 hover:text-neutral-100",
        row.current && "bg-neutral-800 text-neutral-100",
        row.visiting && "italic",
      )}
      onClick={onClick}
    >
      <NamedIcon
        name={row.icon}
        className={joinClasses("h-4 w-4 shrink-0", row.current && "text-brand")}
      />
      <span className="min-w-0 flex-1 truncate">{row.label}</span>{" "}
      {failed !== undefined && (
        <span
          title={failed}
          data-testid={`count-${row.section}`}
          className="text-2xs font-medium text-red-400"
        >
          !<span className="sr-only">{failed}</span>
        </span>
      )}
      {typeof shown === "number" && (
        <span
          aria-hidden="true"
          data-testid={`count-${row.section}`}
          className="text-2xs tabular-nums text-neutral-400"
        >
          {shown}
        </span>
      )}
    </button>
  );
}

function RailIconRow({ row, onClick }: { row: RailRow; onClick: () => void }) {
  const title = railRowTitle(row.label, { visiting: row.visiting });
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-current={row.current ? "page" : undefined}
      className={joinClasses(
        "rounded-md p-1.5 text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200",
        row.current && "bg-neutral-800 text-brand",
      )}
      onClick={onClick}
    >
      <NamedIcon name={row.icon} />
    </button>
  );
}
