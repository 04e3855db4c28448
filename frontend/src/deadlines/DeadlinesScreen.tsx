import { useCallback, useLayoutEffect, useMemo, useRef, useState, type FocusEvent } from "react";
import { AnimatePresence } from "framer-motion";
import { CalendarDays, ChevronDown } from "lucide-react";
import { EmptyState, useCreateRequest, useSectionSearch } from "../controls";
import { useNewHeaderAction } from "../frame/main/headerAction";
import { useNavigation } from "../frame/navigation";
import { SectionLabel } from "../frame/shared/SectionLabel";
import { SidePane } from "../frame/shared/SidePane";
import { VirtualCardGrid } from "../frame/shared/VirtualCardGrid";
import { joinClasses } from "../frame/shared/classes";
import { DeadlineCard } from "./DeadlineCard";
import { DeadlineDetail } from "./DeadlineDetail";
import type { Deadline } from "./model";
import { useDueWindows, useProjectDeadlines } from "./queries";
import { QuickAddDeadline } from "./QuickAddDeadline";
import { deadlineSearch, deadlineTitle } from "./screenModel";

const NO_DEADLINES: readonly Deadline[] = [];

export const DEADLINE_PANE_WIDTH_KEY = "qd-deadline-pane-width";

export function DeadlinesScreen({ projectId }: { projectId: string }) {
  const query = useSectionSearch("Search deadlines…");
  const create = useCreateRequest("deadlines");
  useNewHeaderAction("new-deadline", "New deadline", create.start);
  const selectedId = useNavigation((s) => s.selectedPageId);
  const deselectPage = useNavigation((s) => s.deselectPage);
  const deadlines = useProjectDeadlines(projectId).data ?? NO_DEADLINES;
  const windowDays = useDueWindows().known?.deadlineDays;
  const [doneOpen, setDoneOpen] = useState(false);

  const [search] = useState(deadlineSearch);
  const { open, done } = useMemo(() => search(deadlines, query), [search, deadlines, query]);
  const selected = deadlines.find((d) => d.id === selectedId) ?? null;
  const selectedCard = selected?.id;
  const openCards = useDeadlineCards(open, selectedCard, windowDays);
  const doneCards = useDeadlineCards(done, selectedCard, windowDays);

  return (
    <div className="flex h-full min-h-0" data-testid="screen-deadlines">
      <div className="min-w-0 flex-1 overflow-y-auto p-6">
        {open.length === 0 && done.length === 0 ? (
          <EmptyState message={query !== "" ? "No deadlines match" : "No deadlines yet"} />
        ) : (
          <div className="flex flex-col gap-6">
            {open.length > 0 && (
              <section className="flex flex-col gap-3" {...openCards.focus}>
                <SectionLabel label="Open" />
                <VirtualCardGrid items={open} keyOf={openCards.keyOf} card={openCards.card} />
              </section>
            )}
            {done.length > 0 && (
              <section className="flex flex-col gap-3" {...doneCards.focus}>
                <button
                  type="button"
                  aria-expanded={doneOpen}
                  onClick={() => setDoneOpen((was) => !was)}
                  className="flex items-center gap-1 self-start text-neutral-500 hover:text-neutral-300"
                >
                  <ChevronDown
                    aria-hidden
                    className={joinClasses(
                      "h-3.5 w-3.5 transition-transform",
                      !doneOpen && "-rotate-90",
                    )}
                  />
                  <SectionLabel label={`Done (${done.length})`} />
                </button>
                {doneOpen && (
                  <VirtualCardGrid items={done} keyOf={doneCards.keyOf} card={doneCards.card} />
                )}
              </section>
            )}
          </div>
        )}
      </div>
      {selected && (
        <SidePane
          title={deadlineTitle(selected)}
          icon={<CalendarDays className="h-4 w-4" />}
          storageKey={DEADLINE_PANE_WIDTH_KEY}
          onClose={deselectPage}
        >
          <DeadlineDetail key={selected.id} deadline={selected} projectId={projectId} />
        </SidePane>
      )}
      <AnimatePresence>
        {create.open && <QuickAddDeadline projectId={projectId} onClose={create.end} />}
      </AnimatePresence>
    </div>
  );
}

/**
 * The cards of one group of deadlines. A card is keyed by its place in the group, so that a search
 * or a change of the list draws the deadlines now there into the cards already drawn rather than
 * building every card anew. The focus still goes with its deadline, as it would with a card of its
 * own: when the focused card comes to show another deadline, the focus moves to the card now
 * showing the one it was on, or leaves when that one is no longer drawn in the group. `focus` goes
 * on the element holding the group's cards.
 */
function useDeadlineCards(
  deadlines: readonly Deadline[],
  selectedId: string | undefined,
  windowDays: number | undefined,
) {
  const placeOf = useMemo(() => new Map(deadlines.map((d, at) => [d, at])), [deadlines]);
  const keyOf = useCallback((deadline: Deadline) => String(placeOf.get(deadline)), [placeOf]);
  // Each drawn card's button and the deadline it shows, and the deadline whose card has the focus.
  const [buttons] = useState(() => new Map<Element, string>());
  const focused = useRef<string | null>(null);
  const shown = useCallback(
    (button: Element, id: string | null) => {
      if (id === null) buttons.delete(button);
      else buttons.set(button, id);
    },
    [buttons],
  );
  const card = useCallback(
    (deadline: Deadline) => (
      <DeadlineCard
        key={placeOf.get(deadline)}
        deadline={deadline}
        open={deadline.id === selectedId}
        windowDays={windowDays}
        onShown={shown}
      />
    ),
    [placeOf, selectedId, windowDays, shown],
  );

  // After the cards have taken the deadlines of the new list (their effects run before this one).
  useLayoutEffect(() => {
    const id = focused.current;
    const active = document.activeElement;
    if (id === null || active === null || !buttons.has(active) || buttons.get(active) === id)
      return;
    const now = [...buttons].find(([, shows]) => shows === id)?.[0];
    if (now instanceof HTMLElement) now.focus({ preventScroll: true });
    else if (active instanceof HTMLElement) active.blur();
  }, [deadlines, buttons]);

  const focus = useMemo(
    () => ({
      onFocus: (event: FocusEvent) => {
        focused.current = buttons.get(event.target) ?? null;
      },
      onBlur: () => {
        focused.current = null;
      },
    }),
    [buttons],
  );
  return { keyOf, card, focus };
}
