import { ChevronLeft, ChevronRight } from "lucide-react";
import { SECTION_LABELS, scopeOf, useNavigation } from "../navigation";
import { joinClasses } from "../shared/classes";
import { hasItemCrumb, itemCrumb, NOT_YET_KNOWN } from "./breadcrumbs";
import { useSectionLists } from "./frameQueries";
import { HEADER_HEIGHT } from "./geometry";
import { useHeaderActions, useHeaderContent } from "./headerSlots";
import { HeaderSearch } from "./HeaderSearch";
import { createItemsFor, NewButton } from "./NewButton";
import { SaveIndicator } from "./SaveIndicator";
import type { RailProject } from "./railModel";

const ICON_BUTTON =
  "rounded-md p-1.5 text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200 disabled:opacity-30 disabled:hover:bg-transparent";

export function MainHeader({ projects }: { projects: readonly RailProject[] | undefined }) {
  const navigation = useNavigation();
  const { selectedProjectId, selectedSection, history, future, goBack, goForward } = navigation;
  const scope = scopeOf(selectedProjectId, selectedSection);
  const project =
    scope.kind === "project" ? projects?.find((entry) => entry.id === scope.id) : undefined;
  const content = useHeaderContent((state) => state.content);
  const actions = useHeaderActions((state) => state.actions);

  return (
    <header
      className="flex shrink-0 items-center gap-2 border-b border-neutral-800 px-3"
      style={{ height: HEADER_HEIGHT }}
    >
      <button
        type="button"
        title="Back"
        aria-label="Back"
        className={ICON_BUTTON}
        disabled={history.length === 0}
        onClick={goBack}
      >
        <ChevronLeft className="h-4 w-4" />
      </button>
      <button
        type="button"
        title="Forward"
        aria-label="Forward"
        className={ICON_BUTTON}
        disabled={future.length === 0}
        onClick={goForward}
      >
        <ChevronRight className="h-4 w-4" />
      </button>
      <div
        className={joinClasses(
          "flex min-w-0 items-center gap-1.5 text-sm",
          scope.kind === "project" ? "shrink-[1000]" : "shrink-0",
        )}
      >
        {scope.kind === "project" ? (
          <Breadcrumbs projectId={scope.id} projectName={project?.name} />
        ) : (
          <h1 className="truncate font-medium text-neutral-100">
            {(SECTION_LABELS[selectedSection] ?? SECTION_LABELS.overview).label}
          </h1>
        )}
      </div>
      <SaveIndicator />
      {/* A container: in a narrow window the actions show their icons only, so that the section's
          own controls keep their whole texts. */}
      <div className="@container flex min-w-0 flex-1 basis-auto items-center justify-end gap-2">
        {content}
        {actions.map((action) => (
          <button
            key={action.id}
            type="button"
            title={action.title}
            aria-label={action.label ?? action.title}
            aria-pressed={action.active ?? undefined}
            className={joinClasses(
              "flex shrink-0 items-center gap-1 whitespace-nowrap rounded-md px-1.5 py-1 text-xs text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200",
              action.active && "bg-neutral-800 text-neutral-100",
            )}
            onClick={action.onClick}
          >
            {action.icon}
            {action.label !== undefined && (
              <span className={action.icon ? "@max-[34rem]:hidden" : undefined}>
                {action.label}
              </span>
            )}
          </button>
        ))}
        <HeaderSearch />
        <NewButton items={project ? createItemsFor(project.sections) : undefined} />
      </div>
    </header>
  );
}

const CRUMB_TEXT = "max-w-[220px] truncate";
const CRUMB_BUTTON = "max-w-[200px] truncate text-neutral-400 hover:text-neutral-200";

/** Sections whose open item shows its title as the screen's heading. */
const SCREEN_TITLED_SECTIONS: ReadonlySet<string> = new Set(["wiki", "meetings", "topics"]);

function Breadcrumbs({
  projectId,
  projectName,
}: {
  projectId: string;
  projectName: string | undefined;
}) {
  const { selectedSection, selectedPageId, selectSection, deselectPage } = useNavigation();
  const lists = useSectionLists(projectId);
  const crumbs: { key: string; text: string; onClick?: () => void }[] = [
    {
      key: "project",
      text: projectName ?? NOT_YET_KNOWN,
      onClick: () => {
        selectSection("home");
        deselectPage();
      },
    },
  ];
  if (selectedSection !== "home") {
    crumbs.push({
      key: "section",
      text: SECTION_LABELS[selectedSection].label,
      onClick: selectedPageId !== null ? deselectPage : undefined,
    });
  }
  if (selectedPageId !== null && hasItemCrumb(selectedSection)) {
    crumbs.push({
      key: "item",
      text: itemCrumb(selectedSection, selectedPageId, lists[selectedSection]),
    });
  }
  // The window's one main heading: the item's own screen draws it where the item has a title of
  // its own, else the last crumb is it.
  const titledByScreen = selectedPageId !== null && SCREEN_TITLED_SECTIONS.has(selectedSection);
  return (
    <nav aria-label="Breadcrumbs" className="flex min-w-0 items-center gap-1.5">
      {crumbs.map((crumb, index) => {
        const last = index === crumbs.length - 1;
        const Text = last && !titledByScreen ? "h1" : "span";
        return (
          <span key={crumb.key} className="flex min-w-0 items-center gap-1.5">
            {index > 0 && <span className="text-neutral-600">/</span>}
            {crumb.onClick && !last ? (
              <button type="button" className={CRUMB_BUTTON} onClick={crumb.onClick}>
                {crumb.text}
              </button>
            ) : (
              <Text
                aria-current={last ? "page" : undefined}
                className={joinClasses(
                  CRUMB_TEXT,
                  last ? "font-medium text-neutral-100" : "text-neutral-400",
                )}
              >
                {crumb.text}
              </Text>
            )}
          </span>
        );
      })}
    </nav>
  );
}
