import { useState } from "react";
import { Bell } from "lucide-react";
import {
  CreatePanel,
  DateField,
  QuickAddRow,
  keepMouseDown,
  quickAddKeys,
  useOneSendAtATime,
} from "../controls";
import { useCreateReminder } from "../deadlines/queries";
import { defaultReminderInput } from "../deadlines/SetReminderPopover";
import { localInputToInstant, reminderProblem } from "./model";

/** The create panel of the reminders screen: a reminder of a project or of none. */
export function QuickAddReminder({
  projects,
  onClose,
}: {
  projects: readonly { id: string; name: string }[];
  onClose: () => void;
}) {
  const [message, setMessage] = useState("");
  const [when, setWhen] = useState(() => defaultReminderInput());
  const [projectId, setProjectId] = useState("");
  const create = useCreateReminder();
  const problem = reminderProblem({ when });
  const sending = useOneSendAtATime();

  const submit = () => {
    if (problem !== null || !sending.begin()) return;
    create.mutate(
      {
        projectId: projectId || null,
        nodeId: "",
        contextId: "",
        contextType: null,
        message: message.trim(),
        triggerAt: localInputToInstant(when),
      },
      { onError: sending.end, onSuccess: () => onClose() },
    );
  };
  const keys = quickAddKeys(submit, onClose);

  return (
    <CreatePanel onClose={onClose}>
      <div className="flex flex-col gap-2 p-3">
        <QuickAddRow
          icon={<Bell />}
          label="Reminder message"
          placeholder="What to remember…"
          value={message}
          onChange={setMessage}
          onKeyDown={keys}
          canAdd={problem === null}
          onAdd={submit}
          busy={create.isPending}
        />
        <div className="flex flex-wrap items-center gap-2">
          <div onMouseDown={keepMouseDown}>
            <DateField
              label="Reminder time"
              value={when}
              onChange={setWhen}
              onKeyDown={keys}
              withTime
            />
          </div>
          {projects.length > 0 && (
            <select
              aria-label="Project"
              value={projectId}
              onChange={(event) => setProjectId(event.target.value)}
              onMouseDown={keepMouseDown}
              className="min-w-0 max-w-[12rem] truncate rounded-md bg-neutral-800 px-2 py-1 text-xs text-neutral-200 focus:outline-none focus:ring-1 focus:ring-edge"
            >
              <option value="">Personal (no project)</option>
              {projects.map((project) => (
                <option key={project.id} value={project.id}>
                  {project.name}
                </option>
              ))}
            </select>
          )}
          <span className="flex-1" />
          <span className="shrink-0 text-2xs text-neutral-500">Esc to cancel</span>
        </div>
      </div>
    </CreatePanel>
  );
}
