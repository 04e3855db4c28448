import { useState } from "react";
import { Bell, X } from "lucide-react";
import { DateField, FIELD_CLASS, quickAddKeys } from "../controls";
import { toLocalDateTimeInput } from "./buckets";
import type { ContextType, Reminder } from "./model";
import { useCreateReminder } from "./queries";

/** Tomorrow at 09:00 local time, as a date-time input value. */
export function defaultReminderInput(now: Date = new Date()): string {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 9, 0, 0, 0);
  return toLocalDateTimeInput(next);
}

/** A small form that files a reminder for a block; the host places it. */
export function SetReminderPopover({
  projectId,
  nodeId,
  contextId,
  contextType,
  onClose,
  onCreated,
}: {
  projectId: string | null;
  nodeId: string;
  contextId: string;
  contextType: ContextType | string | null;
  onClose: () => void;
  onCreated?: (reminder: Reminder) => void;
}) {
  const [when, setWhen] = useState(() => defaultReminderInput());
  const [message, setMessage] = useState("");
  const create = useCreateReminder();

  const submit = () => {
    if (when === "" || create.isPending) return;
    // The input holds local time; the core gets the instant in UTC.
    const triggerAt = new Date(when).toISOString();
    create.mutate(
      { projectId, nodeId, contextId, contextType, message, triggerAt },
      { onSuccess: (reminder) => (onCreated ? onCreated(reminder) : onClose()) },
    );
  };

  const keys = quickAddKeys(submit, onClose);

  return (
    <div
      role="dialog"
      aria-label="Set Reminder"
      onClick={(event) => event.stopPropagation()}
      onMouseDown={(event) => event.stopPropagation()}
      className="flex w-[18rem] flex-col gap-3 rounded-lg border border-neutral-700 bg-raised p-3 shadow-lg"
    >
      <div className="flex items-center gap-2">
        <Bell className="h-4 w-4 text-amber-400" />
        <span className="flex-1 text-sm font-medium text-neutral-200">Set Reminder</span>
        <button
          type="button"
          aria-label="Close"
          onClick={onClose}
          className="rounded p-1 text-neutral-400 hover:bg-neutral-800"
        >
          <X className="h-4 w-4" />
        </button>
      </div>
      <div className="flex flex-col gap-1 text-xs text-neutral-400">
        <span aria-hidden>When</span>
        <DateField
          label="When"
          value={when}
          onChange={setWhen}
          onKeyDown={keys}
          className="py-2 text-sm"
          withTime
        />
      </div>
      <label className="flex flex-col gap-1 text-xs text-neutral-400">
        Message (optional)
        <input
          dir="auto"
          autoFocus
          className={FIELD_CLASS}
          placeholder="What to remember…"
          value={message}
          onChange={(event) => setMessage(event.target.value)}
          onKeyDown={keys}
        />
      </label>
      {create.isError && (
        <p className="text-xs text-red-400">Failed to save reminder. Please try again.</p>
      )}
      <div className="flex justify-end gap-2">
        <button
          type="button"
          onClick={onClose}
          className="rounded-md px-2 py-1 text-xs text-neutral-300 hover:bg-neutral-800"
        >
          Cancel
        </button>
        <button
          type="button"
          onClick={submit}
          disabled={when === "" || create.isPending}
          className="rounded-md bg-primary px-2 py-1 text-xs font-medium text-primary-foreground disabled:opacity-50"
        >
          {create.isPending ? "Setting…" : "Set reminder"}
        </button>
      </div>
    </div>
  );
}
