import { useState } from "react";
import * as Popover from "@radix-ui/react-popover";
import { ChevronDown } from "lucide-react";
import { joinClasses, SECTION_LABEL } from "../frame/shared/classes";
import {
  BUILTIN_STATUSES,
  builtinStatusLabels,
  resolveTaskStatus,
  statusTone,
  statusToneStyles,
  type BuiltinStatus,
  type TaskModel,
} from "./model";
import { useCreateStatus, useSetBuiltinStatus, useSetCustomStatus, useStatuses } from "./queries";

const CHANGE_FAILED = "Could not change the status.";
const CREATE_FAILED = "Could not create the status.";

const choiceClass = (pressed: boolean) =>
  joinClasses(
    "rounded-md px-2 py-1 text-left text-xs",
    pressed
      ? "bg-neutral-700 text-neutral-50"
      : "text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200",
  );

export function StatusPicker({ task }: { task: TaskModel }) {
  const statuses = useStatuses().data ?? [];
  const setBuiltin = useSetBuiltinStatus();
  const setCustom = useSetCustomStatus();
  const createStatus = useCreateStatus();
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("");
  const [message, setMessage] = useState<string | null>(null);

  const resolved = resolveTaskStatus(task, statuses);
  const tone = statusToneStyles[statusTone(resolved, task.doneAt !== null)];
  const changed = { onSuccess: () => setMessage(null), onError: () => setMessage(CHANGE_FAILED) };

  const chooseBuiltin = (status: BuiltinStatus) => {
    setOpen(false);
    setBuiltin.mutate({ id: task.id, status }, changed);
  };
  const chooseCustom = (statusId: string) => {
    setOpen(false);
    setCustom.mutate({ id: task.id, statusId }, changed);
  };
  const create = () => {
    const trimmed = name.trim();
    if (trimmed === "" || createStatus.isPending) return;
    createStatus.mutate(trimmed, {
      onSuccess: (status) => {
        setName("");
        setCustom.mutate({ id: task.id, statusId: status.id }, changed);
      },
      onError: () => setMessage(CREATE_FAILED),
    });
  };

  return (
    <div className="flex min-w-0 items-center gap-2">
      <Popover.Root open={open} onOpenChange={setOpen}>
        <Popover.Trigger
          aria-label={`Status: ${resolved.label}`}
          className={joinClasses(
            "flex max-w-full items-center gap-1.5 rounded-full px-2.5 py-1 text-xs",
            tone.pill,
          )}
        >
          <span aria-hidden className={joinClasses("h-2 w-2 shrink-0 rounded-full", tone.dot)} />
          <span className="truncate">{resolved.label}</span>
          <ChevronDown aria-hidden className="h-3 w-3 shrink-0" />
        </Popover.Trigger>
        <Popover.Portal>
          <Popover.Content
            aria-label="Change status"
            align="start"
            side="bottom"
            sideOffset={6}
            className="z-50 flex w-56 flex-col gap-3 rounded-xl border border-neutral-700 bg-raised p-3 shadow-lg"
          >
            <div role="group" aria-label="Status" className="flex flex-col gap-1">
              <span className={SECTION_LABEL}>Status</span>
              {BUILTIN_STATUSES.map((status) => {
                const pressed = resolved.builtin && resolved.key === status;
                return (
                  <button
                    key={status}
                    type="button"
                    aria-pressed={pressed}
                    onClick={() => chooseBuiltin(status)}
                    className={choiceClass(pressed)}
                  >
                    {builtinStatusLabels[status]}
                  </button>
                );
              })}
            </div>
            <div role="group" aria-label="Custom statuses" className="flex flex-col gap-1">
              <span className={SECTION_LABEL}>Custom statuses</span>
              {statuses.length === 0 ? (
                <p className="px-2 text-xs text-neutral-500">No custom statuses yet</p>
              ) : (
                statuses.map((status) => {
                  const pressed = task.statusId === status.id;
                  return (
                    <button
                      key={status.id}
                      type="button"
                      aria-pressed={pressed}
                      onClick={() => chooseCustom(status.id)}
                      className={joinClasses(choiceClass(pressed), "truncate")}
                    >
                      {status.name}
                    </button>
                  );
                })
              )}
            </div>
            <input
              dir="auto"
              value={name}
              placeholder="New status…"
              aria-label="New status name"
              onChange={(event) => setName(event.target.value)}
              onKeyDown={(event) => {
                if (event.key !== "Enter") return;
                event.preventDefault();
                create();
              }}
              className="rounded-md bg-neutral-800 px-2 py-1 text-xs text-neutral-100 placeholder:text-neutral-500 focus:outline-none focus:ring-1 focus:ring-edge"
            />
          </Popover.Content>
        </Popover.Portal>
      </Popover.Root>
      {message !== null && (
        <span role="alert" className="text-xs text-red-400">
          {message}
        </span>
      )}
    </div>
  );
}
