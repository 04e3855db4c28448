import { useMemo } from "react";
import { AnimatePresence } from "framer-motion";
import { Calendar } from "lucide-react";
import {
  CardButton,
  DeleteCorner,
  EmptyState,
  RefusalText,
  useCreateRequest,
  useRefusal,
  useScrollIntoViewWhen,
  useSectionSearch,
} from "../controls";
import { today } from "../frame/dates";
import { meetingDisplayName } from "../frame/main/displayNames";
import { useNavigation } from "../frame/navigation";
import { CardGrid } from "../frame/shared/CardGrid";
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
  return (
    <>
      {groups.map((group) => (
        <section key={group.when} className="mb-6" aria-label={MEETING_GROUPS[group.when].label}>
          <MeetingGroupLabel group={group.when} />
          <CardGrid stacked={stacked}>
            {group.notes.map((note) => (
              <MeetingCard
                key={note.id}
                note={note}
                projectId={projectId}
                open={note.id === openId}
              />
            ))}
          </CardGrid>
        </section>
      ))}
    </>
  );
}

export function MeetingGroupLabel({ group }: { group: MeetingWhen }) {
  return <SectionLabel label={MEETING_GROUPS[group].label} className="mb-2" />;
}

export function MeetingCard({
  note,
  projectId,
  open,
}: {
  note: MeetingNote;
  projectId: string;
  open: boolean;
}) {
  const selectPage = useNavigation((s) => s.selectPage);
  const remove = useDeleteMeeting();
  const { refusal, handlers } = useRefusal();
  const ref = useScrollIntoViewWhen<HTMLDivElement>(open);
  const label = meetingDisplayName(note);
  return (
    <div ref={ref} data-meeting-card={note.id}>
      <CardButton
        label={label}
        open={open}
        onOpen={() => selectPage(note.id)}
        corner={
          <DeleteCorner
            label={label}
            onDelete={() => remove.mutate({ id: note.id, projectId }, handlers)}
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
}
