import { useRef, useState, type KeyboardEvent } from "react";
import { Plus, X } from "lucide-react";
import { DateField, RefusalText, useRefusal } from "../controls";
import { errorText } from "../frame/data";
import { dayStartWithOffset, normalizeDay } from "../frame/dates";
import { joinClasses } from "../frame/shared/classes";
import { useProjects } from "../projects/queries";
import {
  attributeRows,
  attributesOf,
  groupClearedNote,
  newAttributeRow,
  type AttributeRow,
} from "./detailModel";
import { PRIORITIES, priorityLabels, priorityStyles, type Priority, type TaskModel } from "./model";
import {
  useSetBuiltinStatus,
  useSetTaskAttributes,
  useSetTaskDates,
  useSetTaskPriority,
  useSetTaskProject,
} from "./queries";
import { lookupLabel } from "./taskMeta";

const SMALL_INPUT =
  "min-w-0 rounded-md bg-neutral-800 px-2 py-1 text-xs text-neutral-100 placeholder:text-neutral-500 focus:outline-none focus:ring-1 focus:ring-edge";

// Arrows step through the priorities as through any radio group, wrapping at either end.
const PRIORITY_STEPS: Partial<Record<string, number>> = {
  ArrowRight: 1,
  ArrowDown: 1,
  ArrowLeft: -1,
  ArrowUp: -1,
};

export function TaskPriorityEditor({ task }: { task: TaskModel }) {
  const setPriority = useSetTaskPriority();
  const { refusal, handlers } = useRefusal();
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const choose = (priority: Priority) => setPriority.mutate({ id: task.id, priority }, handlers);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const at = buttons.current.indexOf(event.target as HTMLButtonElement);
    if (at < 0) return;
    const last = PRIORITIES.length - 1;
    const step = PRIORITY_STEPS[event.key];
    const to =
      event.key === "Home"
        ? 0
        : event.key === "End"
          ? last
          : step === undefined
            ? null
            : (at + step + PRIORITIES.length) % PRIORITIES.length;
    if (to === null) return;
    event.preventDefault();
    buttons.current[to]?.focus();
    if (PRIORITIES[to] !== task.priority) choose(PRIORITIES[to]);
  };
  return (
    <div className="flex flex-col gap-2">
      <div
        role="radiogroup"
        aria-label="Priority"
        className="flex flex-wrap gap-1.5"
        onKeyDown={onKeyDown}
      >
        {PRIORITIES.map((priority, index) => (
          <button
            key={priority}
            ref={(element) => {
              buttons.current[index] = element;
            }}
            type="button"
            role="radio"
            aria-checked={task.priority === priority}
            tabIndex={task.priority === priority ? 0 : -1}
            onClick={() => choose(priority)}
            className={joinClasses(
              "rounded-md px-2 py-1 text-xs",
              task.priority === priority
                ? priorityStyles[priority].chip
                : "text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200",
            )}
          >
            {priorityLabels[priority]}
          </button>
        ))}
      </div>
      <RefusalText text={refusal} />
    </div>
  );
}

export function TaskProjectEditor({ task }: { task: TaskModel }) {
  const projects = useProjects();
  const setProject = useSetTaskProject();
  const [note, setNote] = useState<string | null>(null);
  const [refusal, setRefusal] = useState<string | null>(null);
  const list = projects.data;
  const unknown = task.projectId !== "" && !list?.some((p) => p.id === task.projectId);

  return (
    <div className="flex flex-col gap-2">
      <select
        aria-label="Project"
        value={task.projectId}
        onChange={(event) => {
          const projectId = event.target.value;
          if (projectId === task.projectId) return;
          setNote(null);
          setRefusal(null);
          setProject.mutate(
            { id: task.id, projectId },
            {
              onSuccess: (removed) => {
                if (removed) setNote(groupClearedNote(removed));
              },
              onError: (error) => setRefusal(errorText(error)),
            },
          );
        }}
        className={joinClasses(SMALL_INPUT, "w-full")}
      >
        <option value="">No project</option>
        {unknown && (
          <option value={task.projectId}>{lookupLabel(task.projectId, "project", list)}</option>
        )}
        {(list ?? []).map((project) => (
          <option key={project.id} value={project.id}>
            {project.name}
          </option>
        ))}
      </select>
      {note !== null && <p className="text-xs text-neutral-400">{note}</p>}
      <RefusalText text={refusal} />
    </div>
  );
}

export interface TaskDateFieldProps {
  label: string;
  value: string | null;
  onChange: (iso: string) => void;
  onClear: () => void;
  quick?: { label: string; run: () => void };
  earliest?: string;
  latest?: string;
}

export function TaskDateField({
  label,
  value,
  onChange,
  onClear,
  quick,
  earliest,
  latest,
}: TaskDateFieldProps) {
  const [editing, setEditing] = useState(false);
  if (value === null && !editing) {
    return (
      <div className="flex items-center gap-2">
        <button
          type="button"
          title="Set date"
          aria-label={`${label}: set date`}
          onClick={() => setEditing(true)}
          className="rounded-md border border-dashed border-neutral-700 px-3 py-1 text-xs text-neutral-500 hover:text-neutral-300"
        >
          {"\u2013"}
        </button>
        {quick && (
          <button
            type="button"
            onClick={quick.run}
            className="text-xs text-neutral-400 hover:text-neutral-200"
          >
            {quick.label}
          </button>
        )}
      </div>
    );
  }
  return (
    <div className="flex items-center gap-1.5">
      <div className="min-w-0 flex-1">
        <DateField
          label={label}
          autoFocus={value === null}
          value={value === null ? "" : normalizeDay(value)}
          min={earliest ? normalizeDay(earliest) : undefined}
          max={latest ? normalizeDay(latest) : undefined}
          // Each change is stored at once: a date half typed is no date to store.
          wholeDateOnly
          onChange={(day) => {
            if (day !== "" && day !== (value === null ? "" : normalizeDay(value)))
              onChange(dayStartWithOffset(day));
          }}
          onLeave={() => {
            if (value === null) setEditing(false);
          }}
        />
      </div>
      {value !== null && (
        <button
          type="button"
          title="Clear"
          aria-label={`Clear ${label.toLowerCase()}`}
          onClick={() => {
            setEditing(false);
            onClear();
          }}
          className="rounded p-1 text-neutral-500 hover:text-neutral-200"
        >
          <X aria-hidden className="h-3.5 w-3.5" />
        </button>
      )}
    </div>
  );
}

export function TaskDatesEditor({ task }: { task: TaskModel }) {
  const setDates = useSetTaskDates();
  const setStatus = useSetBuiltinStatus();
  const { refusal, handlers } = useRefusal();
  const send = (field: "startedAt" | "doneAt", dateISO: string) =>
    setDates.mutate({ id: task.id, field, dateISO }, handlers);
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-col gap-1 text-xs text-neutral-400">
        <span>Start date</span>
        <TaskDateField
          label="Start date"
          value={task.startedAt}
          latest={task.doneAt ?? undefined}
          onChange={(iso) => send("startedAt", iso)}
          onClear={() => send("startedAt", "")}
          quick={{
            label: "Start now",
            run: () => setStatus.mutate({ id: task.id, status: "doing" }, handlers),
          }}
        />
      </div>
      <div className="flex flex-col gap-1 text-xs text-neutral-400">
        <span>End date</span>
        <TaskDateField
          label="End date"
          value={task.doneAt}
          earliest={task.startedAt ?? undefined}
          onChange={(iso) => send("doneAt", iso)}
          onClear={() => send("doneAt", "")}
          quick={
            task.startedAt
              ? {
                  label: "End now",
                  run: () => setStatus.mutate({ id: task.id, status: "done" }, handlers),
                }
              : undefined
          }
        />
      </div>
      <RefusalText text={refusal} />
    </div>
  );
}

// The rows belong to the panel of one task (taken once when it opens), so closing and opening
// the popover keeps what was typed.
export function useAttributeRows(task: TaskModel) {
  return useState<AttributeRow[]>(() => attributeRows(task.attributes));
}

export function TaskAttributesEditor({
  task,
  rows,
  setRows,
}: {
  task: TaskModel;
  rows: AttributeRow[];
  setRows: (rows: AttributeRow[]) => void;
}) {
  const setAttributes = useSetTaskAttributes();
  const { refusal, handlers } = useRefusal();

  const change = (next: AttributeRow[]) => {
    setRows(next);
    setAttributes.mutate({ id: task.id, attributes: attributesOf(next) }, handlers);
  };
  const edit = (index: number, patch: Partial<AttributeRow>) =>
    change(rows.map((row, i) => (i === index ? { ...row, ...patch } : row)));

  return (
    <div className="flex flex-col gap-1.5">
      {rows.map((row, index) => (
        <div key={index} className="group/attr flex items-center gap-1.5">
          <input
            dir="auto"
            value={row.key}
            placeholder="Key"
            aria-label="Key"
            onChange={(event) => edit(index, { key: event.target.value })}
            className={joinClasses(SMALL_INPUT, "w-28 shrink-0")}
          />
          <input
            dir="auto"
            value={row.text}
            placeholder="Value"
            aria-label="Value"
            onChange={(event) => edit(index, { text: event.target.value, edited: true })}
            className={joinClasses(SMALL_INPUT, "flex-1")}
          />
          <button
            type="button"
            title="Remove attribute"
            aria-label={`Remove ${row.key || "attribute"}`}
            onClick={() => change(rows.filter((_, i) => i !== index))}
            className="rounded p-1 text-neutral-500 opacity-0 hover:text-neutral-200 focus:opacity-100 group-hover/attr:opacity-100"
          >
            <X aria-hidden className="h-3.5 w-3.5" />
          </button>
        </div>
      ))}
      <button
        type="button"
        onClick={() => setRows([...rows, newAttributeRow()])}
        className="flex items-center gap-1 self-start text-xs text-neutral-400 hover:text-neutral-200"
      >
        <Plus aria-hidden className="h-3.5 w-3.5" /> Add attribute
      </button>
      <RefusalText text={refusal} />
    </div>
  );
}
