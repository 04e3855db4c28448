import { useState } from "react";
import { Calendar } from "lucide-react";
import { CreatePanel, useOneSendAtATime } from "../controls";
import { QuickAddButton } from "../deadlines/QuickAddButton";
import { today } from "../frame/dates";
import { useCreateMeeting } from "./queries";

/** The panel that makes a note: a title, a day (today at first), Enter to add. */
export function NewMeetingPanel({
  projectId,
  onClose,
}: {
  projectId: string;
  onClose: () => void;
}) {
  const [title, setTitle] = useState("");
  const [date, setDate] = useState(today);
  const create = useCreateMeeting(projectId);
  const sending = useOneSendAtATime();
  const trimmed = title.trim();

  const submit = () => {
    if (trimmed === "" || !sending.begin()) return;
    create.mutate({ title: trimmed, date }, { onError: sending.end, onSuccess: onClose });
  };

  return (
    <CreatePanel onClose={onClose}>
      <div className="flex items-center gap-3 px-4 py-3">
        <Calendar aria-hidden className="h-4 w-4 shrink-0 text-neutral-500" />
        <input
          autoFocus
          aria-label="Meeting title"
          placeholder="Meeting title…"
          value={title}
          onChange={(event) => setTitle(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              submit();
            } else if (event.key === "Escape") {
              event.preventDefault();
              onClose();
            }
          }}
          className="min-w-0 flex-1 bg-transparent text-sm placeholder:text-neutral-500 focus:outline-none"
        />
        {trimmed !== "" && <QuickAddButton onAdd={submit} disabled={create.isPending} />}
      </div>
      <div className="flex items-center gap-3 border-t border-neutral-700 px-4 py-2">
        <input
          type="date"
          aria-label="Meeting day"
          value={date}
          onChange={(event) => setDate(event.target.value)}
          className="rounded-md bg-neutral-800 px-2 py-1 text-xs text-neutral-200 focus:outline-none focus:ring-1 focus:ring-edge"
        />
        <span className="flex-1" />
        <span className="text-2xs text-neutral-500">Esc to cancel</span>
      </div>
    </CreatePanel>
  );
}
