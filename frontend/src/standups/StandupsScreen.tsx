import { useCallback, useMemo, useRef, useState, type ReactNode } from "react";
import { CalendarDays, Trash2 } from "lucide-react";
import {
  DateField,
  EmptyState,
  YesNoButtons,
  dayOrRaw,
  groupByMonth,
  useOneSendAtATime,
  type MonthGroup,
} from "../controls";
import { OwnerBlocks, useNodeTree, usePendingFocus } from "../editor";
import { errorText } from "../frame/data";
import { fullDate, today } from "../frame/dates";
import { useNavigation } from "../frame/navigation";
import {
  PRIMARY_BUTTON,
  SECTION_LABEL,
  SELECTED_SURFACE,
  joinClasses,
} from "../frame/shared/classes";
import { useDrawnStretch } from "../frame/shared/drawnStretch";
import { LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import { SidePane } from "../frame/shared/SidePane";
import { PANE_WIDTHS } from "../frame/shared/storedWidth";
import { useNewHeaderAction } from "../frame/main/headerAction";
import { EARLIEST_STANDUP_DAY, isStandupDay, type Standup } from "./model";
import { useCreateStandup, useDeleteStandup, useStandupDay, useStandups } from "./queries";

export const NOT_A_STANDUP_DAY =
  "Not a day a standup can be written for \u2014 pick a day that has happened.";

const NO_STANDUPS: readonly Standup[] = [];

/** A project's stand-ups by month, newest first, and the pane of the chosen day. */
export function StandupsScreen({ projectId }: { projectId: string }) {
  const standupsRead = useStandups(projectId);
  const standups = standupsRead.data ?? NO_STANDUPS;
  const loaded = loadedOf(standupsRead);
  const selectedPageId = useNavigation((s) => s.selectedPageId);
  const selectPage = useNavigation((s) => s.selectPage);
  const deselectPage = useNavigation((s) => s.deselectPage);
  const remove = useDeleteStandup();
  const [refusal, setRefusal] = useState<string | null>(null);
  const todayText = today();
  const selectedDay = isStandupDay(selectedPageId, todayText) ? selectedPageId : null;
  const openToday = useCallback(() => selectPage(today()), [selectPage]);
  useNewHeaderAction("new-standup", "Today's standup", openToday, "Write today's standup");
  const groups = useMemo(() => groupByMonth(standups), [standups]);

  return (
    <div className="flex h-full min-h-0 w-full" data-testid="screen-standups">
      <div className="min-w-0 flex-1 overflow-y-auto px-2 py-1">
        {loaded.state === "failed" ? (
          <LoadedFailure loaded={loaded} title="Couldn't load the standups" className="px-4 py-2" />
        ) : loaded.state === "loading" ? null : standups.length === 0 ? (
          <EmptyState message={"No standups yet \u2014 write today's."} />
        ) : (
          <>
            <StandupList
              groups={groups}
              selectedDay={selectedDay}
              onOpen={selectPage}
              onDelete={(id) => {
                setRefusal(null);
                remove.mutate(
                  { id, projectId },
                  { onError: (error) => setRefusal(errorText(error)) },
                );
              }}
            />
            {refusal && (
              <p role="alert" className="px-4 py-2 text-2xs text-red-400">
                {refusal}
              </p>
            )}
          </>
        )}
      </div>
      {selectedDay !== null && (
        <StandupDayPane
          projectId={projectId}
          day={selectedDay}
          onDay={selectPage}
          onClose={deselectPage}
        />
      )}
    </div>
  );
}

// Years of stand-ups make thousands of rows: the list draws only the rows near the visible part
// of its pane, the others standing in as empty room of their height, so the list keeps its height
// and its scroll bar. Every row and month label has a fixed height, which places each row without
// drawing it. The row holding the focus and the open day's row are drawn wherever they are; Tab
// reaches every row all the same, as a row that takes the focus is scrolled into view, which draws
// the rows around it, and the drawn part reaches well past the view on both sides.
const ROW_HEIGHT = 42;
const LABEL_HEIGHT = 32;
const REACH = 20 * ROW_HEIGHT;
const STEP = 10 * ROW_HEIGHT;

function StandupList({
  groups,
  selectedDay,
  onOpen,
  onDelete,
}: {
  groups: readonly MonthGroup<Standup>[];
  selectedDay: string | null;
  onOpen: (day: string) => void;
  onDelete: (id: string) => void;
}) {
  const list = useRef<HTMLDivElement>(null);
  const { top, bottom } = useDrawnStretch(list, REACH, STEP);
  const [focusedId, setFocusedId] = useState<string | null>(null);
  let at = 0;
  const sections = groups.map((group) => {
    at += LABEL_HEIGHT;
    const rows: ReactNode[] = [];
    let skipped = 0;
    const standIn = () => {
      if (skipped === 0) return;
      rows.push(
        <div key={`gap-${rows.length}`} aria-hidden style={{ height: skipped * ROW_HEIGHT }} />,
      );
      skipped = 0;
    };
    for (const standup of group.entries) {
      const rowTop = at;
      at += ROW_HEIGHT;
      const day = standup.day;
      const open = day !== null && day === selectedDay;
      const near = rowTop < bottom && rowTop + ROW_HEIGHT > top;
      if (!near && !open && standup.id !== focusedId) {
        skipped += 1;
        continue;
      }
      standIn();
      rows.push(
        <div key={standup.id} data-standup={standup.id}>
          <StandupRow
            label={dayOrRaw(standup, fullDate)}
            open={open}
            onOpen={day === null ? undefined : () => onOpen(day)}
            onDelete={() => onDelete(standup.id)}
          />
        </div>,
      );
    }
    standIn();
    return (
      <section key={group.key} aria-label={group.label}>
        <h3 className={joinClasses(SECTION_LABEL, "h-8 px-4 py-2")}>{group.label}</h3>
        {rows}
      </section>
    );
  });
  return (
    <div
      ref={list}
      onFocus={(event) => {
        const row = (event.target as Element).closest("[data-standup]");
        setFocusedId(row?.getAttribute("data-standup") ?? null);
      }}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocusedId(null);
      }}
    >
      {sections}
    </div>
  );
}

export function StandupRow({
  label,
  onOpen,
  open,
  onDelete,
}: {
  label: string;
  onOpen?: () => void;
  open: boolean;
  onDelete: () => void;
}) {
  const [confirming, setConfirming] = useState(false);
  return (
    <div
      className={joinClasses(
        "group flex h-[42px] items-center gap-2 rounded-lg pr-2",
        open ? SELECTED_SURFACE : "hover:bg-neutral-800/50",
      )}
    >
      {onOpen ? (
        <button
          type="button"
          aria-current={open ? "true" : undefined}
          onClick={onOpen}
          className="h-full min-w-0 flex-1 truncate pl-4 text-left text-sm text-neutral-200"
        >
          {label}
        </button>
      ) : (
        <span className="min-w-0 flex-1 truncate pl-4 text-sm italic text-neutral-500">
          {label}
        </span>
      )}
      {confirming ? (
        <span className="flex shrink-0 items-center gap-2 text-xs text-neutral-300">
          Delete?
          <YesNoButtons
            onYes={() => {
              setConfirming(false);
              onDelete();
            }}
            onNo={() => setConfirming(false)}
          />
        </span>
      ) : (
        <button
          type="button"
          title="Delete this standup"
          aria-label={`Delete ${label}`}
          onClick={() => setConfirming(true)}
          className="shrink-0 rounded p-1 text-neutral-500 opacity-0 hover:text-red-400 focus:opacity-100 group-hover:opacity-100"
        >
          <Trash2 aria-hidden className="h-3.5 w-3.5" />
        </button>
      )}
    </div>
  );
}

export function StandupDayPane({
  projectId,
  day,
  onDay,
  onClose,
}: {
  projectId: string;
  day: string;
  onDay: (day: string) => void;
  onClose: () => void;
}) {
  const [text, setText] = useState(day);
  const [seenDay, setSeenDay] = useState(day);
  if (seenDay !== day) {
    setSeenDay(day);
    setText(day);
  }
  const todayText = today();
  const settled = text === day;
  const standup = useStandupDay(projectId, day);
  const create = useCreateStandup();
  const [failure, setFailure] = useState<{ day: string; message: string } | null>(null);
  const running = useOneSendAtATime();

  const write = () => {
    if (!running.begin()) return;
    setFailure(null);
    create.mutate(
      { projectId, day },
      {
        // The day's notes take the caret at once: what is typed next goes into them.
        onSuccess: (standup) => usePendingFocus.getState().setPendingOwner(standup.id),
        onError: (error) => setFailure({ day, message: errorText(error) }),
        onSettled: running.end,
      },
    );
  };

  const found = standup.data ?? null;
  const dayRead = loadedOf(standup);
  return (
    <SidePane
      icon={<CalendarDays />}
      storageKey={PANE_WIDTHS.standupPane.key}
      onClose={onClose}
      title={
        <div className="flex items-center gap-2">
          <span className="shrink-0 text-xs text-neutral-500">Standup for</span>
          <DateField
            label="Standup for"
            min={EARLIEST_STANDUP_DAY}
            max={todayText}
            value={text}
            wholeDateOnly
            className="text-sm"
            onChange={(next) => {
              setText(next);
              if (isStandupDay(next, today())) onDay(next);
            }}
            onLeave={() => setText((shown) => (isStandupDay(shown, today()) ? shown : day))}
          />
        </div>
      }
    >
      <div className="flex flex-col gap-3 px-4 py-3">
        {settled && !found && failure?.day === day && (
          <p role="alert" className="text-2xs text-red-400">
            {failure.message}
          </p>
        )}
        {!settled && <p className="text-xs text-neutral-500">{NOT_A_STANDUP_DAY}</p>}
        {settled && dayRead.state === "failed" && (
          <LoadedFailure loaded={dayRead} title="Couldn't load the standup" />
        )}
        {settled && standup.isSuccess && !found && (
          <div className="flex flex-col items-start gap-3">
            <p className="text-sm text-neutral-400">Nothing written for this day yet.</p>
            <button
              type="button"
              disabled={create.isPending}
              onClick={write}
              className={PRIMARY_BUTTON}
            >
              Write this day's standup
            </button>
          </div>
        )}
        {settled && found && (
          <StandupNotes key={found.id} standupId={found.id} projectId={projectId} />
        )}
      </div>
    </SidePane>
  );
}

export function StandupNotes({ standupId, projectId }: { standupId: string; projectId: string }) {
  // Shown once the notes are read, or failed: the blocks then say why.
  if (useNodeTree(standupId, "standup").isPending) return null;
  return (
    <div className="flex flex-col gap-2">
      <OwnerBlocks
        contextId={standupId}
        contextType="standup"
        projectId={projectId}
        addLabel="+ Add note"
        addIcon={false}
        addClassName="rounded-lg border border-dashed border-neutral-700 px-3 py-2 text-left hover:border-neutral-600"
      />
    </div>
  );
}
