import { memo, useCallback, useMemo } from "react";
import { AnimatePresence } from "framer-motion";
import { Calendar } from "lucide-react";
import {
  CardButton,
  DeleteCorner,
  EmptyState,
  RefusalText,
  useCardDeletions,
  useCreateRequest,
  type CardDeletions,
  useScrollIntoViewWhen,
  useSectionSearch,
} from "../controls";
import { today } from "../frame/dates";
import { meetingDisplayName } from "../frame/main/displayNames";
import { useNavigation } from "../frame/navigation";
import { PlaceKeyedCardGrid, useCardShown, type CardShown } from "../frame/shared/placeKeyedCards";
import { SectionLabel } from "../frame/shared/SectionLabel";
import { SplitView } from "../frame/shared/SplitView";
import { PANE_WIDTHS } from "../frame/shared/storedWidth";
import { useNewHeaderAction } from "../frame/main/headerAction";
import { LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import { MeetingView } from "./MeetingView";
import {
  MEETING_GROUPS,
  filterMeetings,
  groupMeetings,
  meetingDayLabel,
  type MeetingGroup,
  type MeetingNote,
  type MeetingWhen,
} from "./model";
import { NewMeetingPanel } from "./NewMeetingPanel";
import { useDeleteMeeting, useMeetings } from "./queries";

const NO_NOTES: readonly MeetingNote[] = [];

/** A project's meeting notes by when they fall, and the open note beside them. */
export function MeetingsSection({ projectId }: { projectId: string }) {
  const search = useSectionSearch("Search meetings\u2026");
  const create = useCreateRequest("meetings");
  useNewHeaderAction("new-meeting", "New meeting", create.start);
  const meetings = useMeetings(projectId);
  const notes = meetings.data ?? NO_NOTES;
  const loaded = loadedOf(meetings);
  const selectedPageId = useNavigation((s) => s.selectedPageId);
  const deselectPage = useNavigation((s) => s.deselectPage);
  const todayText = today();
  const groups = useMemo(
    () => groupMeetings(filterMeetings(notes, search), todayText),
    [notes, search, todayText],
  );
  const open = notes.find((note) => note.id === selectedPageId);

  return (
    <div className="h-full" data-testid="screen-meetings">
      <SplitView
        storageKey={PANE_WIDTHS.meetingPanel.key}
        onClose={deselectPage}
        list={(stacked) => (
          <div className="p-6">
            {loaded.state === "failed" ? (
              <LoadedFailure loaded={loaded} title="Couldn't load the meetings" />
            ) : meetings.data === undefined ? null : notes.length === 0 ? (
              <EmptyState message="No meetings yet" />
            ) : groups.length === 0 ? (
              <EmptyState message="No meetings match" />
            ) : (
              <MeetingGroups
                groups={groups}
                projectId={projectId}
                openId={open?.id ?? null}
                stacked={stacked}
              />
            )}
          </div>
        )}
        detail={open ? <MeetingView key={open.id} note={open} /> : undefined}
      />
      <AnimatePresence>
        {create.open && <NewMeetingPanel projectId={projectId} onClose={create.end} />}
      </AnimatePresence>
    </div>
  );
}

/**
 * The groups of notes, each a card grid that draws only the rows near the view once it is long.
 * One deletion state serves every group's cards.
 */
export function MeetingGroups({
  groups,
  projectId,
  openId,
  stacked,
}: {
  groups: readonly MeetingGroup[];
  projectId: string;
  openId: string | null;
  stacked: boolean;
}) {
  const deleteNote = useDeleteMeeting().mutateAsync;
  const deletions = useCardDeletions(
    useCallback((id: string) => deleteNote({ id, projectId }), [deleteNote, projectId]),
  );
  return (
    <>
      {groups.map((group) => (
        <MeetingGroupCards
          key={group.when}
          group={group}
          openId={openId}
          deletions={deletions}
          stacked={stacked}
        />
      ))}
    </>
  );
}

function MeetingGroupCards({
  group,
  openId,
  deletions: { confirming, refusals, onConfirmingChange, onDelete },
  stacked,
}: {
  group: MeetingGroup;
  openId: string | null;
  deletions: CardDeletions;
  stacked: boolean;
}) {
  const draw = useCallback(
    (note: MeetingNote, onShown: CardShown) => (
      <MeetingCard
        note={note}
        open={note.id === openId}
        confirming={note.id === confirming}
        refusal={refusals.get(note.id)}
        onConfirmingChange={onConfirmingChange}
        onDelete={onDelete}
        onShown={onShown}
      />
    ),
    [openId, confirming, refusals, onConfirmingChange, onDelete],
  );
  return (
    <section className="mb-6" aria-label={MEETING_GROUPS[group.when].label}>
      <MeetingGroupLabel group={group.when} />
      <PlaceKeyedCardGrid items={group.notes} draw={draw} openId={openId} stacked={stacked} />
    </section>
  );
}

export function MeetingGroupLabel({ group }: { group: MeetingWhen }) {
  return <SectionLabel label={MEETING_GROUPS[group].label} className="mb-2" />;
}

// Drawn again only when its own note, openness or deletion state changes, not on every change of
// the list. A card is drawn for one note and then another as the list changes, so it holds nothing
// of its note itself, nor any mutation or store subscription: a long list mounts a screenful of
// them at once.
export const MeetingCard = memo(function MeetingCard({
  note,
  open,
  confirming,
  refusal,
  onConfirmingChange,
  onDelete,
  onShown,
}: {
  note: MeetingNote;
  open: boolean;
  confirming: boolean;
  refusal: string | undefined;
  onConfirmingChange: (id: string, confirming: boolean) => void;
  onDelete: (id: string) => void;
  onShown?: CardShown;
}) {
  const ref = useScrollIntoViewWhen<HTMLDivElement>(open, note.id);
  useCardShown(() => ref.current, note.id, onShown);
  const label = meetingDisplayName(note);
  return (
    <div ref={ref} data-meeting-card={note.id}>
      <CardButton
        label={label}
        open={open}
        onOpen={() => useNavigation.getState().selectPage(note.id)}
        corner={
          <DeleteCorner
            label={label}
            confirming={confirming}
            onConfirmingChange={(now) => onConfirmingChange(note.id, now)}
            onDelete={() => onDelete(note.id)}
          />
        }
        below={<RefusalText text={refusal} />}
      >
        <span className="flex items-center gap-1.5 pr-6 text-xs text-neutral-500">
          <Calendar aria-hidden className="h-4 w-4 shrink-0" />
          {meetingDayLabel(note.date)}
        </span>
        <span className="break-words font-medium">{label}</span>
      </CardButton>
    </div>
  );
});
