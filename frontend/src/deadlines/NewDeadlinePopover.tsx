import { useState, type KeyboardEvent } from "react";
import { Check, X } from "lucide-react";
import { DateField, FIELD_CLASS } from "../controls";
import type { Deadline } from "./model";
import { useCreateDeadline } from "./queries";

/** A small form that makes a deadline in place; the host places it. */
export function NewDeadlinePopover({
  projectId,
  onClose,
  onCreated,
}: {
  projectId: string;
  onClose: () => void;
  onCreated?: (deadline: Deadline) => void;
}) {
  const [name, setName] = useState("");
  const [date, setDate] = useState("");
  const create = useCreateDeadline();
  const ready = name.trim() !== "" && date !== "";

  const submit = () => {
    if (!ready || create.isPending) return;
    create.mutate(
      { projectId, name: name.trim(), date, description: "" },
      { onSuccess: (deadline) => (onCreated ? onCreated(deadline) : onClose()) },
    );
  };
  const keys = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      submit();
    } else if (event.key === "Escape") {
      event.preventDefault();
      onClose();
    }
  };

  return (
    <div
      role="dialog"
      aria-label="New deadline"
      className="flex w-[18rem] flex-col gap-2 rounded-lg border border-neutral-700 bg-raised p-3 shadow-lg"
    >
      <p className="text-sm font-medium text-neutral-200">New deadline</p>
      <input
        dir="auto"
        autoFocus
        className={FIELD_CLASS}
        placeholder="Deadline name"
        aria-label="Deadline name"
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={keys}
      />
      <DateField
        label="Deadline date"
        value={date}
        onChange={setDate}
        onKeyDown={keys}
        className="py-2 text-sm"
      />
      {create.isError && <p className="text-xs text-red-400">Failed to create deadline</p>}
      <div className="flex justify-end gap-2">
        <button
          type="button"
          onClick={onClose}
          className="flex items-center gap-1 rounded-md px-2 py-1 text-xs text-neutral-300 hover:bg-neutral-800"
        >
          <X className="h-3.5 w-3.5" />
          Cancel
        </button>
        <button
          type="button"
          onClick={submit}
          disabled={!ready || create.isPending}
          className="flex items-center gap-1 rounded-md bg-primary px-2 py-1 text-xs font-medium text-primary-foreground disabled:opacity-50"
        >
          <Check className="h-3.5 w-3.5" />
          Create
        </button>
      </div>
    </div>
  );
}
