import { useState } from "react";
import { Calendar } from "lucide-react";
import { CreatePanel, DateField, QuickAddRow, quickAddKeys, useOneSendAtATime } from "../controls";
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
      <QuickAddRow
        className="px-4 py-3"
        icon={<Calendar />}
        label="Meeting title"
        placeholder="Meeting title…"
        value={title}
        onChange={setTitle}
        onKeyDown={quickAddKeys(submit, onClose)}
        canAdd={trimmed !== ""}
        onAdd={submit}
        busy={create.isPending}
      />
      <div className="flex items-center gap-3 border-t border-neutral-700 px-4 py-2">
        <DateField label="Meeting day" value={date} onChange={setDate} />
        <span className="flex-1" />
        <span className="text-2xs text-neutral-500">Esc to cancel</span>
      </div>
    </CreatePanel>
  );
}
