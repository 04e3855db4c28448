import { createPortal } from "react-dom";
import { Command, defaultFilter } from "cmdk";
import { useQueries, useQuery } from "@tanstack/react-query";
import { useProjects } from "../../projects";
import { useNavigation } from "../../frame/navigation";
import { allDeadlinesQuery, meetingsQuery, wikiPagesQuery } from "../../frame/main/frameQueries";
import { NamedIcon } from "../../frame/main/icons";
import { useOverlayClaim } from "../../frame/main/overlayCounter";
import { buildPaletteGroups, type PaletteChoice } from "./paletteItems";

// Each item's value is its unique key, a separator and its match text; only the match text is
// scored, so two records with the same title stay two items.
const KEY_END = "\u0001";

function scoreMatchText(value: string, search: string): number {
  return defaultFilter(value.slice(value.indexOf(KEY_END) + 1), search);
}

function settledData<T>(results: readonly { data?: readonly T[] }[]): T[] {
  return results.flatMap((result) => result.data ?? []);
}

export function SearchPalette({ onClose }: { onClose: () => void }) {
  useOverlayClaim();
  const { openProject, navigateTo, selectSection } = useNavigation();
  const projects = useProjects().data ?? [];
  const wikiPages = useQueries({ queries: projects.map((project) => wikiPagesQuery(project.id)) });
  const meetings = useQueries({ queries: projects.map((project) => meetingsQuery(project.id)) });
  const deadlines = useQuery(allDeadlinesQuery());

  const groups = buildPaletteGroups({
    projects,
    wikiPages: settledData(wikiPages),
    meetings: settledData(meetings),
    deadlines: deadlines.data ?? [],
  });

  const choose = (choice: PaletteChoice) => {
    if (choice.kind === "project") openProject(choice.projectId);
    else if (choice.kind === "navigate") navigateTo(choice.target);
    else selectSection(choice.section);
    onClose();
  };

  return createPortal(
    <div className="fixed inset-0 z-[300]">
      <div
        className="absolute inset-0 bg-scrim/80 backdrop-blur-sm"
        data-testid="palette-scrim"
        onClick={onClose}
      />
      <div className="absolute left-1/2 top-[15%] w-full max-w-xl -translate-x-1/2 px-4">
        <Command
          label="Search"
          loop
          filter={scoreMatchText}
          className="overflow-hidden rounded-2xl border border-neutral-800 bg-raised shadow-2xl"
        >
          <Command.Input
            autoFocus
            placeholder="Switch project, or search pages, meetings, deadlines…"
            className="w-full border-b border-neutral-800 bg-transparent px-4 py-3 text-sm text-neutral-100 outline-none placeholder:text-neutral-500"
          />
          <Command.List className="max-h-[60vh] overflow-y-auto p-2">
            <Command.Empty className="px-3 py-6 text-center text-sm text-neutral-500">
              No results
            </Command.Empty>
            {groups.map((group) => (
              <Command.Group
                key={group.heading}
                heading={group.heading}
                className="[&_[cmdk-group-heading]]:px-2 [&_[cmdk-group-heading]]:py-1 [&_[cmdk-group-heading]]:text-2xs [&_[cmdk-group-heading]]:text-neutral-500"
              >
                {group.items.map((item) => (
                  <Command.Item
                    key={item.key}
                    value={`${item.key}${KEY_END}${item.match}`}
                    onSelect={() => choose(item.choice)}
                    className="flex cursor-pointer items-center gap-2 rounded-md px-2 py-1.5 text-sm text-neutral-300 data-[selected=true]:bg-neutral-800 data-[selected=true]:text-neutral-100"
                  >
                    <NamedIcon name={item.icon} className="h-4 w-4 shrink-0 text-neutral-500" />
                    <span className="min-w-0 flex-1 truncate">{item.text}</span>
                    {item.aside !== undefined && (
                      <span className="shrink-0 text-xs text-neutral-500">{item.aside}</span>
                    )}
                    {item.hint !== undefined && (
                      <kbd className="shrink-0 font-mono text-2xs text-neutral-500">
                        {item.hint}
                      </kbd>
                    )}
                  </Command.Item>
                ))}
              </Command.Group>
            ))}
          </Command.List>
          <div className="flex gap-4 border-t border-neutral-800 px-4 py-2 text-2xs text-neutral-500">
            <span>
              <kbd className="font-mono">↑↓</kbd> navigate
            </span>
            <span>
              <kbd className="font-mono">↵</kbd> open
            </span>
            <span>
              <kbd className="font-mono">Esc</kbd> close
            </span>
          </div>
        </Command>
      </div>
    </div>,
    document.body,
  );
}
