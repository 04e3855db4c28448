import { useState, type KeyboardEvent } from "react";
import { Calendar, Check, X } from "lucide-react";
import { DateField, FIELD_CLASS } from "../controls";
import { useCreateDeadline } from "../deadlines/queries";
import type { Deadline } from "../deadlines/model";
import { deadlineToneClass, mediumDate } from "../frame/dates";
import { joinClasses } from "../frame/shared/classes";

/** The project's headline deadline chosen among its deadlines, or a new one made on the spot. */
export function ProjectDeadlinePicker({
  projectId,
  currentDeadlineId,
  deadlines,
  deadlineDays,
  onSelect,
  onClose,
}: {
  projectId: string;
  currentDeadlineId: string | null;
  deadlines: readonly Deadline[];
  deadlineDays: number | undefined;
  onSelect: (deadlineId: string | null) => void;
  onClose: () => void;
}) {
  const [formOpen, setFormOpen] = useState(false);
  const [name, setName] = useState("");
  const [date, setDate] = useState("");
  const create = useCreateDeadline();
  const ready = name.trim() !== "" && date !== "" && !create.isPending;

  const submit = () => {
    if (!ready) return;
    create.mutate(
      { projectId, name: name.trim(), date, description: "" },
      { onSuccess: (deadline) => onSelect(deadline.id) },
    );
  };
  const nameKeys = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      submit();
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      setFormOpen(false);
    }
  };

  return (
    <div
      role="dialog"
      aria-label="Project deadline"
      className="flex w-80 max-w-[calc(100vw-16px)] flex-col gap-2 rounded-lg border border-neutral-700 bg-raised p-3 shadow-lg"
    >
      <div className="flex items-center justify-between">
        <p className="text-sm font-medium text-neutral-200">Project deadline</p>
        <button
          type="button"
          aria-label="Close"
          title="Close"
          onClick={onClose}
          className="rounded p-1 text-neutral-500 hover:bg-neutral-800 hover:text-neutral-200"
        >
          <X aria-hidden className="h-3.5 w-3.5" />
        </button>
      </div>
      {currentDeadlineId && (
        <button
          type="button"
          onClick={() => onSelect(null)}
          className="self-start rounded px-1 text-xs text-neutral-400 hover:text-neutral-100"
        >
          Clear headline deadline
        </button>
      )}
      {deadlines.length > 0 && (
        <ul className="flex max-h-48 flex-col overflow-y-auto">
          {deadlines.map((deadline) => (
            <li key={deadline.id}>
              <button
                type="button"
                aria-pressed={deadline.id === currentDeadlineId}
                onClick={() => onSelect(deadline.id)}
                className={joinClasses(
                  "flex w-full min-w-0 items-center gap-2 rounded px-2 py-1.5 text-left text-xs",
                  deadline.id === currentDeadlineId
                    ? "bg-neutral-800 text-neutral-100"
                    : "text-neutral-300 hover:bg-neutral-800/60",
                )}
              >
                <Calendar
                  aria-hidden
                  className={joinClasses(
                    "h-3.5 w-3.5 shrink-0",
                    deadlineToneClass(deadline, deadlineDays),
                  )}
                />
                <span className="min-w-0 flex-1 truncate">{deadline.name}</span>
                <span className="shrink-0 text-neutral-500">{mediumDate(deadline.date)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
      {formOpen ? (
        <div className="flex flex-col gap-2">
          <input
            dir="auto"
            autoFocus
            className={FIELD_CLASS}
            placeholder="Deadline name"
            aria-label="Deadline name"
            value={name}
            onChange={(event) => setName(event.target.value)}
            onKeyDown={nameKeys}
          />
          <DateField
            label="Deadline date"
            value={date}
            onChange={setDate}
            onKeyDown={nameKeys}
            className="py-2 text-sm"
          />
          {create.isError && (
            <p className="text-xs text-red-400">Couldn&apos;t create the deadline</p>
          )}
          <div className="flex justify-end gap-2">
            <button
              type="button"
              onClick={() => setFormOpen(false)}
              className="rounded-md px-2 py-1 text-xs text-neutral-300 hover:bg-neutral-800"
            >
              Cancel
            </button>
            <button
              type="button"
              onClick={submit}
              disabled={!ready}
              className="flex items-center gap-1 rounded-md bg-primary px-2 py-1 text-xs font-medium text-primary-foreground disabled:opacity-50"
            >
              <Check aria-hidden className="h-3.5 w-3.5" />
              Create &amp; set
            </button>
          </div>
        </div>
      ) : (
        <button
          type="button"
          onClick={() => setFormOpen(true)}
          className="rounded-md border border-dashed border-neutral-700 px-2 py-1.5 text-xs text-neutral-400 hover:text-neutral-100"
        >
          + New deadline
        </button>
      )}
    </div>
  );
}
