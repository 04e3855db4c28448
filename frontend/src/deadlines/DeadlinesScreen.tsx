import { useCallback, useMemo, useState } from "react";
import { AnimatePresence } from "framer-motion";
import { CalendarDays, ChevronDown } from "lucide-react";
import { EmptyState, useCreateRequest, useSectionSearch } from "../controls";
import { useNewHeaderAction } from "../frame/main/headerAction";
import { useNavigation } from "../frame/navigation";
import { SectionLabel } from "../frame/shared/SectionLabel";
import { SidePane } from "../frame/shared/SidePane";
import { usePlaceKeyedCards, type CardShown } from "../frame/shared/placeKeyedCards";
import { VirtualCardGrid } from "../frame/shared/VirtualCardGrid";
import { joinClasses } from "../frame/shared/classes";
import { LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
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
  const deadlinesRead = useProjectDeadlines(projectId);
  const deadlines = deadlinesRead.data ?? NO_DEADLINES;
  const loaded = loadedOf(deadlinesRead);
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
        {loaded.state === "failed" ? (
          <LoadedFailure loaded={loaded} title="Couldn't load the deadlines" />
        ) : loaded.state === "loading" ? null : open.length === 0 && done.length === 0 ? (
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
 * The cards of one group of deadlines, each keyed by its place in the group (`usePlaceKeyedCards`):
 * a search draws the deadlines now found into the cards already drawn, and the focus goes with its
 * deadline. `focus` goes on the element holding the group's cards.
 */
function useDeadlineCards(
  deadlines: readonly Deadline[],
  selectedId: string | undefined,
  windowDays: number | undefined,
) {
  const draw = useCallback(
    (deadline: Deadline, onShown: CardShown) => (
      <DeadlineCard
        deadline={deadline}
        open={deadline.id === selectedId}
        windowDays={windowDays}
        onShown={onShown}
      />
    ),
    [selectedId, windowDays],
  );
  return usePlaceKeyedCards(deadlines, draw);
}
