import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { ChevronRight } from "lucide-react";
import { EmptyState } from "../controls/Controls";
import { joinClasses } from "../frame/shared/classes";
import { CLICK_UNIT, useSteadyClicks } from "../frame/shared/steadyClicks";
import { sectionTone, statusToneStyles } from "./model";
import { visibleCount, type StatusSectionData } from "./sectionModel";
import { PlainTaskList, SortableTaskList, type Revealer } from "./SortableTaskList";
import type { TaskFactsLookup } from "./taskMeta";

/** Up to this many rows a section draws them all; a longer one mounts those near the view. */
const DRAWN_WHOLE = 100;

export interface StatusSectionProps {
  section: StatusSectionData;
  facts: TaskFactsLookup;
  openedId: string | null;
  /** The task just added: its section shows it, open and scrolled to. */
  revealId: string | null;
  onlySection: boolean;
}

export function StatusSection({
  section,
  facts,
  openedId,
  revealId,
  onlySection,
}: StatusSectionProps) {
  const isDone = section.key === "done";
  const openedIndex = openedId === null ? -1 : section.tasks.findIndex((t) => t.id === openedId);
  const revealIndex = revealId === null ? -1 : section.tasks.findIndex((t) => t.id === revealId);
  const holdsOpened = openedIndex >= 0;
  const [override, setOverride] = useState<boolean | null>(null);
  const [showAll, setShowAll] = useState(false);
  // The rows shown when a row was last dropped: a row dropped among them stays among them, even
  // when the row that made them more than a page (the one opened or added) moves up.
  const [keptShown, setKeptShown] = useState(0);
  const focusFrom = useRef<number | null>(null);
  const titles = useRef(new Map<string, HTMLButtonElement | null>());
  const revealer = useRef<Revealer | null>(null);

  // Opening a task of a section the user has closed opens the section again; so does adding one.
  const lastOpened = useRef(openedId);
  useEffect(() => {
    if (openedId !== lastOpened.current) {
      lastOpened.current = openedId;
      if (holdsOpened && override === false) setOverride(null);
    }
  }, [openedId, holdsOpened, override]);
  const revealed = useRef<string | null>(null);
  useLayoutEffect(() => {
    if (revealId === null || revealIndex < 0 || revealed.current === revealId) return;
    if (override === false) {
      setOverride(null);
      return;
    }
    revealed.current = revealId;
    revealer.current?.(revealId);
  }, [revealId, revealIndex, override]);

  const defaultOpen = isDone ? holdsOpened || onlySection : true;
  const open = override ?? defaultOpen;
  const shown = visibleCount(
    section.tasks.length,
    showAll,
    Math.max(openedIndex, revealIndex, keptShown - 1),
  );
  const rows = useMemo(() => section.tasks.slice(0, shown), [section.tasks, shown]);
  const hidden = section.tasks.length - shown;

  useEffect(() => {
    if (focusFrom.current === null) return;
    const first = section.tasks[focusFrom.current];
    focusFrom.current = null;
    if (!first) return;
    // A long list mounts only the rows near the view: the row is brought there first.
    const title = titles.current.get(first.id);
    if (title) title.focus();
    else revealer.current?.(first.id, () => titles.current.get(first.id)?.focus());
  });

  // One ref callback per task, kept, so that a row not otherwise changed is not drawn again.
  const titleRefs = useRef(new Map<string, (el: HTMLButtonElement | null) => void>());
  const titleRef = (id: string) => {
    let ref = titleRefs.current.get(id);
    if (!ref) {
      ref = (el) => {
        titles.current.set(id, el);
      };
      titleRefs.current.set(id, ref);
    }
    return ref;
  };
  const List = isDone ? PlainTaskList : SortableTaskList;
  const toneStyle = statusToneStyles[sectionTone(section.key)];

  return (
    <section className="flex flex-col gap-1.5">
      <button
        type="button"
        aria-expanded={open}
        {...{ [CLICK_UNIT]: `section:${section.key}` }}
        onClick={() => setOverride(!open)}
        className="flex items-center gap-2 self-start text-xs font-medium text-neutral-300"
      >
        {isDone ? (
          <ChevronRight
            className={joinClasses("h-3.5 w-3.5 transition-transform", open && "rotate-90")}
            aria-hidden
          />
        ) : (
          <span aria-hidden className={joinClasses("h-2 w-2 rounded-full", toneStyle.dot)} />
        )}
        <span>{section.label}</span>
        <span className="text-neutral-500">{section.tasks.length}</span>
      </button>
      {open && (
        <div className="overflow-hidden rounded-xl border border-neutral-800">
          <List
            onDropped={() => setKeptShown(shown)}
            tasks={rows}
            facts={facts}
            openedId={openedId}
            titleRef={titleRef}
            revealer={revealer}
            virtual={rows.length > DRAWN_WHOLE}
          />
          {hidden > 0 && (
            <button
              type="button"
              {...{ [CLICK_UNIT]: `more:${section.key}` }}
              onClick={() => {
                focusFrom.current = shown;
                setShowAll(true);
              }}
              className="w-full border-t border-neutral-800 px-3 py-2 text-left text-xs text-neutral-400 hover:text-neutral-200"
            >
              Show {hidden} more
            </button>
          )}
        </div>
      )}
    </section>
  );
}

export interface StatusTaskListProps {
  sections: StatusSectionData[];
  facts: TaskFactsLookup;
  openedId: string | null;
  revealId?: string | null;
  scopeKey: string;
  empty: string;
}

export function StatusTaskList({
  sections,
  facts,
  openedId,
  revealId = null,
  scopeKey,
  empty,
}: StatusTaskListProps) {
  // Rows leave on a click (done, delete) and whole sections with them: a click acts only on what
  // the user saw under the pointer.
  const clicks = useSteadyClicks();
  return (
    <div className="flex flex-col gap-5" {...clicks}>
      {sections.length === 0 ? (
        <EmptyState message={empty} />
      ) : (
        sections.map((section) => (
          <StatusSection
            key={`${scopeKey}:${section.key}`}
            section={section}
            facts={facts}
            openedId={openedId}
            revealId={revealId}
            onlySection={sections.length === 1}
          />
        ))
      )}
    </div>
  );
}
