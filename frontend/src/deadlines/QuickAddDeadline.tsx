import { useState } from "react";
import { CalendarDays } from "lucide-react";
import {
  CreatePanel,
  DateField,
  QuickAddRow,
  keepMouseDown,
  quickAddKeys,
  useOneSendAtATime,
} from "../controls";
import { useCreateDeadline } from "./queries";
import { deadlineProblem } from "./screenModel";

/** The create panel of the deadlines screen. */
export function QuickAddDeadline({
  projectId,
  onClose,
}: {
  projectId: string;
  onClose: () => void;
}) {
  const [name, setName] = useState("");
  const [date, setDate] = useState("");
  const [description, setDescription] = useState("");
  const create = useCreateDeadline();
  const problem = deadlineProblem({ name, date });
  const sending = useOneSendAtATime();

  const submit = () => {
    if (problem !== null || !sending.begin()) return;
    create.mutate(
      { projectId, name: name.trim(), date, description },
      { onError: sending.end, onSuccess: () => onClose() },
    );
  };
  const keys = quickAddKeys(submit, onClose);

  return (
    <CreatePanel onClose={onClose}>
      <div className="flex flex-col gap-2 p-3">
        <QuickAddRow
          icon={<CalendarDays />}
          label="Deadline name"
          placeholder="Deadline name…"
          value={name}
          onChange={setName}
          onKeyDown={keys}
          canAdd={problem === null}
          onAdd={submit}
          busy={create.isPending}
        />
        <div className="flex items-center gap-2">
          <div onMouseDown={keepMouseDown}>
            <DateField label="Deadline date" value={date} onChange={setDate} onKeyDown={keys} />
          </div>
          <input
            dir="auto"
            aria-label="Deadline description"
            placeholder="Description (optional)"
            value={description}
            onChange={(event) => setDescription(event.target.value)}
            onKeyDown={keys}
            onMouseDown={keepMouseDown}
            className="min-w-0 flex-1 rounded-md bg-neutral-800 px-2 py-1 text-xs text-neutral-200 placeholder:text-neutral-500 focus:outline-none focus:ring-1 focus:ring-edge"
          />
          <span className="shrink-0 text-2xs text-neutral-500">Esc to cancel</span>
        </div>
      </div>
    </CreatePanel>
  );
}
