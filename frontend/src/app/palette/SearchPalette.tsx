import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type PointerEvent,
} from "react";
import { createPortal } from "react-dom";
import { Command, defaultFilter } from "cmdk";
import { useQueries, useQuery } from "@tanstack/react-query";
import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { useProjects } from "../../projects";
import { useNavigation } from "../../frame/navigation";
import {
  SECTION_LIST_FRESH_MS,
  allDeadlinesQuery,
  meetingsQuery,
  wikiPagesQuery,
} from "../../frame/main/frameQueries";
import { NamedIcon } from "../../frame/main/icons";
import { useOverlayClaim } from "../../frame/main/overlayCounter";
import { LoadedFailure, loadedOf } from "../../frame/shared/LoadFailure";
import {
  buildPaletteGroups,
  filterPaletteGroups,
  type PaletteChoice,
  type PaletteGroup,
  type PaletteItem,
} from "./paletteItems";

// Rows have fixed heights so that the list can draw only the rows in view and still know where
// every row lies.
const HEADING_HEIGHT = 24;
const ITEM_HEIGHT = 32;
const LIST_PADDING = 8;

type Row =
  | { kind: "heading"; group: number; start: number }
  | { kind: "item"; group: number; item: PaletteItem; first: boolean; start: number };

interface Layout {
  groups: PaletteGroup[];
  rows: Row[];
  items: PaletteItem[];
  // For each entry of `items`: its row and the index in `items` of its group's first item.
  rowOf: number[];
  groupStart: number[];
  headingStart: number[];
  indexOf: Map<string, number>;
}

function layOut(groups: PaletteGroup[]): Layout {
  const rows: Row[] = [];
  const items: PaletteItem[] = [];
  const rowOf: number[] = [];
  const groupStart: number[] = [];
  const headingStart: number[] = [];
  const indexOf = new Map<string, number>();
  let start = LIST_PADDING;
  groups.forEach((group, groupIndex) => {
    rows.push({ kind: "heading", group: groupIndex, start });
    headingStart.push(start);
    start += HEADING_HEIGHT;
    const first = items.length;
    group.items.forEach((item, position) => {
      indexOf.set(item.key, items.length);
      rowOf.push(rows.length);
      groupStart.push(first);
      items.push(item);
      rows.push({ kind: "item", group: groupIndex, item, first: position === 0, start });
      start += ITEM_HEIGHT;
    });
  });
  return { groups, rows, items, rowOf, groupStart, headingStart, indexOf };
}

/**
 * What the palette builds from its records, kept by the frame from one opening to the next: the
 * groups, while every list they are built from is the same array, and the whole list laid out.
 */
export interface PaletteMemory {
  parts: readonly unknown[];
  groups: PaletteGroup[];
  whole?: Layout;
}

export const paletteMemory = (): PaletteMemory => ({ parts: [], groups: [] });

const sameParts = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((part, at) => part === b[at]);

const join = <T,>(results: readonly { data?: readonly T[] }[]): T[] =>
  results.flatMap((result) => result.data ?? []);

// What is chosen opens in its screen once its data is in, and the focus goes there rather than
// to the page's body: to an item's title, which the next key edits or leaves by Tab into the
// item; to the first control of a section or a project's screen.
const OPENED_TITLE = "main h1 button";
const OPENED_SCREEN =
  'main :is(button, input, textarea, a[href], [tabindex="0"], [contenteditable="true"])';

function focusOpened(selector: string, framesLeft = 60) {
  requestAnimationFrame(() => {
    const target = document.querySelector<HTMLElement>(selector);
    if (target) target.focus();
    else if (framesLeft > 0 && document.activeElement === document.body)
      focusOpened(selector, framesLeft - 1);
  });
}

export function SearchPalette({
  onClose,
  memory: kept,
}: {
  onClose: () => void;
  memory?: PaletteMemory;
}) {
  useOverlayClaim();
  const { openProject, navigateTo, selectSection } = useNavigation();
  const projectsRead = useProjects();
  const projects = projectsRead.data;
  const projectList = useMemo(() => projects ?? [], [projects]);
  const wikiResults = useQueries({
    queries: projectList.map((project) => wikiPagesQuery(project.id)),
  });
  const meetingResults = useQueries({
    queries: projectList.map((project) => meetingsQuery(project.id)),
  });
  // As fresh as the pages and meetings: opening the palette again soon after asks nothing.
  const deadlinesRead = useQuery({ ...allDeadlinesQuery(), staleTime: SECTION_LIST_FRESH_MS });
  const deadlines = deadlinesRead.data;
  // What could not be read is said, so that a record missing from the list is not taken as gone.
  const sources = loadedOf(projectsRead, ...wikiResults, ...meetingResults, deadlinesRead);

  const [own] = useState(paletteMemory);
  const memory = kept ?? own;
  const parts = [
    projectList,
    ...wikiResults.map((result) => result.data),
    ...meetingResults.map((result) => result.data),
    deadlines,
  ];
  if (!sameParts(parts, memory.parts)) {
    memory.parts = parts;
    memory.groups = buildPaletteGroups({
      projects: projectList,
      wikiPages: join(wikiResults),
      meetings: join(meetingResults),
      deadlines: deadlines ?? [],
    });
  }
  const groups = memory.groups;
  const [search, setSearch] = useState("");
  // A key that extends the query scores only what the query before it matched.
  const lastMatch = useRef<{ groups: PaletteGroup[]; search: string; matched: PaletteGroup[] }>(
    undefined,
  );
  const layout = useMemo(() => {
    const last = lastMatch.current;
    const from =
      last && last.groups === groups && last.search !== "" && search.startsWith(last.search)
        ? last.matched
        : groups;
    const { shown, matched } = filterPaletteGroups(from, search, defaultFilter);
    lastMatch.current = { groups, search, matched };
    if (search !== "") return layOut(shown);
    if (memory.whole?.groups !== groups) memory.whole = layOut(groups);
    return memory.whole;
  }, [groups, search, memory]);

  // The highlighted item; one that is no longer listed gives way to the first.
  const [picked, setPicked] = useState("");
  const selectedIndex = layout.indexOf.get(picked) ?? 0;
  const selected = layout.items[selectedIndex];
  const selectedRow = selected ? layout.rowOf[selectedIndex] : -1;

  const listRef = useRef<HTMLDivElement>(null);
  // The highlighted row is always drawn, wherever the list is scrolled, and so is the one
  // highlighted before it until the list library has seen the highlight move: the library moves
  // its highlight to the first row when the highlighted row goes away.
  const shownRow = useRef(-1);
  useEffect(() => {
    shownRow.current = selectedRow;
  }, [selectedRow]);
  const rangeExtractor = useCallback(
    (range: Range) => {
      const indexes = new Set(defaultRangeExtractor(range));
      for (const row of [selectedRow, shownRow.current])
        if (row >= 0 && row < layout.rows.length) indexes.add(row);
      return [...indexes].sort((a, b) => a - b);
    },
    [selectedRow, layout],
  );
  const virtualizer = useVirtualizer({
    count: layout.rows.length,
    getScrollElement: () => listRef.current,
    estimateSize: (index) => (layout.rows[index].kind === "heading" ? HEADING_HEIGHT : ITEM_HEIGHT),
    paddingStart: LIST_PADDING,
    paddingEnd: LIST_PADDING,
    overscan: 8,
    rangeExtractor,
  });

  const choose = (choice: PaletteChoice) => {
    if (choice.kind === "project") openProject(choice.projectId);
    else if (choice.kind === "navigate") navigateTo(choice.target);
    else selectSection(choice.section);
    onClose();
    focusOpened(choice.kind === "navigate" ? OPENED_TITLE : OPENED_SCREEN);
  };

  // Moves the highlight as the list library does, over every listed item and not only the drawn
  // ones, and scrolls it (with its group's heading when it is the group's first) into view.
  const highlight = (index: number) => {
    const item = layout.items[index];
    if (!item) return;
    setPicked(item.key);
    const row = layout.rows[layout.rowOf[index]];
    const top = row.kind === "item" && row.first ? row.start - HEADING_HEIGHT : row.start;
    const bottom = row.start + ITEM_HEIGHT;
    const list = listRef.current;
    if (!list) return;
    if (top < list.scrollTop) virtualizer.scrollToOffset(top);
    else if (bottom > list.scrollTop + list.clientHeight)
      virtualizer.scrollToOffset(bottom - list.clientHeight);
  };
  const step = (by: 1 | -1) => {
    const count = layout.items.length;
    if (count === 0) return;
    highlight((selectedIndex + by + count) % count);
  };
  const stepGroup = (by: 1 | -1) => {
    const current = layout.groupStart[selectedIndex];
    if (by > 0) {
      const next = layout.groupStart.findIndex((first) => first > current);
      if (next >= 0) return highlight(next);
    } else if (current > 0) {
      return highlight(layout.groupStart[current - 1]);
    }
    step(by);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    const key = event.key;
    const down = key === "ArrowDown" || (event.ctrlKey && (key === "n" || key === "j"));
    const up = key === "ArrowUp" || (event.ctrlKey && (key === "p" || key === "k"));
    if (down || up) {
      event.preventDefault();
      if (event.metaKey) highlight(down ? layout.items.length - 1 : 0);
      else if (event.altKey) stepGroup(down ? 1 : -1);
      else step(down ? 1 : -1);
    } else if (key === "Home" || key === "End") {
      event.preventDefault();
      highlight(key === "Home" ? 0 : layout.items.length - 1);
    } else if (key === "Enter") {
      event.preventDefault();
      if (selected) choose(selected.choice);
    }
  };

  // The highlight is the palette's own, so that the list library never moves it to its first
  // drawn row as rows come and go; the pointer moves it as the library would.
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const value = (event.target as Element).closest("[cmdk-item]")?.getAttribute("data-value");
    if (value && value !== selected?.key) setPicked(value);
  };

  const drawn = virtualizer.getVirtualItems();
  const drawnByGroup = layout.groups.map(() => [] as { row: Row & { kind: "item" } }[]);
  for (const virtual of drawn) {
    const row = layout.rows[virtual.index];
    if (row.kind === "item") drawnByGroup[row.group].push({ row });
  }

  return createPortal(
    <div role="dialog" aria-modal="true" aria-label="Search" className="fixed inset-0 z-[300]">
      <div
        className="absolute inset-0 bg-scrim/80 backdrop-blur-sm"
        data-testid="palette-scrim"
        onClick={onClose}
      />
      <div className="absolute left-1/2 top-[15%] w-full max-w-xl -translate-x-1/2 px-4">
        <Command
          label="Search"
          loop
          shouldFilter={false}
          value={selected?.key ?? ""}
          disablePointerSelection
          onKeyDown={onKeyDown}
          className="overflow-hidden rounded-2xl border border-neutral-800 bg-raised shadow-2xl"
        >
          <Command.Input
            data-ring="inside"
            dir="auto"
            autoFocus
            value={search}
            onValueChange={(text) => {
              setSearch(text);
              setPicked("");
              virtualizer.scrollToOffset(0);
            }}
            placeholder="Switch project, or search pages, meetings, deadlines…"
            className="w-full border-b border-neutral-800 bg-transparent px-4 py-3 text-sm text-neutral-100 outline-none placeholder:text-neutral-500"
          />
          {sources.state === "failed" && (
            <LoadedFailure
              loaded={sources}
              title="Some records couldn't be read, so they are not listed"
              className="border-b border-neutral-800 px-4 py-2"
            />
          )}
          <Command.List ref={listRef} className="max-h-[60vh] overflow-y-auto">
            <Command.Empty className="px-3 py-6 text-center text-sm text-neutral-500">
              No results
            </Command.Empty>
            <div
              className="relative"
              style={{ height: virtualizer.getTotalSize() }}
              onPointerMove={onPointerMove}
            >
              {layout.groups.map((group, groupIndex) => (
                <Command.Group
                  key={group.heading}
                  heading={group.heading}
                  style={{ ["--heading-top" as string]: `${layout.headingStart[groupIndex]}px` }}
                  className="[&_[cmdk-group-heading]]:absolute [&_[cmdk-group-heading]]:inset-x-2 [&_[cmdk-group-heading]]:top-[var(--heading-top)] [&_[cmdk-group-heading]]:h-6 [&_[cmdk-group-heading]]:px-2 [&_[cmdk-group-heading]]:py-1 [&_[cmdk-group-heading]]:text-2xs [&_[cmdk-group-heading]]:text-neutral-500"
                >
                  {drawnByGroup[groupIndex].map(({ row }) => (
                    <Command.Item
                      key={row.item.key}
                      value={row.item.key}
                      onSelect={() => choose(row.item.choice)}
                      style={{ top: row.start }}
                      className="absolute inset-x-2 flex h-8 cursor-pointer items-center gap-2 rounded-md px-2 py-1.5 text-sm text-neutral-300 data-[selected=true]:bg-neutral-800 data-[selected=true]:text-neutral-100"
                    >
                      <NamedIcon
                        name={row.item.icon}
                        className="h-4 w-4 shrink-0 text-neutral-500"
                      />
                      <span className="min-w-0 flex-1 truncate">{row.item.text}</span>
                      {row.item.aside !== undefined && (
                        <span className="shrink-0 text-xs text-neutral-500">{row.item.aside}</span>
                      )}
                      {row.item.hint !== undefined && (
                        <kbd className="shrink-0 font-mono text-2xs text-neutral-500">
                          {row.item.hint}
                        </kbd>
                      )}
                    </Command.Item>
                  ))}
                </Command.Group>
              ))}
            </div>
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
