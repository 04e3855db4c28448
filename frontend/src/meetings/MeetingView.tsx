import { useState } from "react";
import * as Popover from "@radix-ui/react-popover";
import { Calendar } from "lucide-react";
import { DateField, TonePill, isInsideDateCalendar } from "../controls";
import { OwnerBlocks } from "../editor";
import { useSaveTracker } from "../frame/data";
import { useTitleRegain } from "../frame/shared/titleFocus";
import { today } from "../frame/dates";
import { MEETING_GROUPS, meetingLongDate, meetingWhen, type MeetingNote } from "./model";
import { useUpdateMeeting } from "./queries";

/** One open note: its day, its title and its blocks. */
export function MeetingView({ note }: { note: MeetingNote }) {
  const update = useUpdateMeeting();
  const save = (title: string, date: string) =>
    update.mutate({ id: note.id, projectId: note.projectId, title, date });

  return (
    <div className="h-full min-h-0 overflow-y-auto" data-testid="meeting-view">
      <div className="mx-auto max-w-3xl px-10 pb-20 pt-10">
        <header className="mb-8 flex flex-col gap-3">
          <div className="flex flex-wrap items-center gap-3">
            <MeetingWhenPill date={note.date} />
            <MeetingDatePicker date={note.date} onChange={(date) => save(note.title, date)} />
          </div>
          <MeetingTitle note={note} onSave={(title) => save(title, note.date)} />
        </header>
        <hr className="mb-8 border-neutral-700" />
        <OwnerBlocks
          contextId={note.id}
          contextType="meeting"
          projectId={note.projectId}
          addClassName="mt-3 hover:bg-neutral-800/60"
          loading={<p className="text-sm text-neutral-500">Loading…</p>}
        />
      </div>
    </div>
  );
}

export function MeetingWhenPill({ date }: { date: string }) {
  const group = MEETING_GROUPS[meetingWhen(date, today())];
  return <TonePill tone={group.tone} label={group.label} />;
}

export function MeetingDatePicker({
  date,
  onChange,
}: {
  date: string;
  onChange: (date: string) => void;
}) {
  const [open, setOpen] = useState(false);
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger asChild>
        <button
          type="button"
          aria-label={`Meeting day ${meetingLongDate(date)}`}
          className="flex items-center gap-1.5 rounded-md px-2 py-1 text-sm text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200"
        >
          <Calendar aria-hidden className="h-3.5 w-3.5" />
          {meetingLongDate(date)}
        </button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="start"
          sideOffset={4}
          collisionPadding={8}
          onInteractOutside={(event) => {
            if (isInsideDateCalendar(event.target)) event.preventDefault();
          }}
          onEscapeKeyDown={(event) => {
            if (isInsideDateCalendar(event.target)) event.preventDefault();
          }}
          className="z-50 rounded-lg border border-neutral-700 bg-raised p-2 shadow-lg"
        >
          <DateField
            label="Day"
            value={date}
            autoFocus
            wholeDateOnly
            className="text-sm"
            onChange={(picked) => {
              if (picked === "" || picked === date) return;
              setOpen(false);
              onChange(picked);
            }}
          />
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

export function MeetingTitle({
  note,
  onSave,
}: {
  note: MeetingNote;
  onSave: (title: string) => void;
}) {
  const [editing, setEditing] = useState(false);
  const [typed, setTyped] = useState(note.title);
  const marker = useSaveTracker();
  const shown = useTitleRegain<HTMLButtonElement>(editing);

  const commit = (byKey = false) => {
    if (byKey) shown.byKey();
    marker.saved();
    const title = typed.trim();
    if (title !== "" && title !== note.title) onSave(title);
    setEditing(false);
  };

  if (!editing) {
    return (
      <h1
        className="cursor-text break-words text-3xl font-semibold tracking-tight"
        onClick={() => {
          setTyped(note.title);
          setEditing(true);
        }}
      >
        <button
          ref={shown.ref}
          type="button"
          dir="auto"
          className="w-full cursor-text rounded text-start"
        >
          {note.title === "" ? (
            <span className="text-neutral-400">Untitled meeting</span>
          ) : (
            note.title
          )}
        </button>
      </h1>
    );
  }
  return (
    <input
      autoFocus
      dir="auto"
      aria-label="Meeting title"
      placeholder="Untitled meeting"
      value={typed}
      className="w-full bg-transparent text-3xl font-semibold tracking-tight focus:outline-none"
      onChange={(event) => {
        setTyped(event.target.value);
        marker.changed();
      }}
      onBlur={() => commit()}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          commit(true);
        } else if (event.key === "Escape") {
          event.preventDefault();
          shown.byKey();
          marker.saved();
          setTyped(note.title);
          setEditing(false);
        }
      }}
    />
  );
}
