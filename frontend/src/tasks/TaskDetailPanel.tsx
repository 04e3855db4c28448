import { useState, type KeyboardEvent as ReactKeyboardEvent, type ReactNode } from "react";
import * as Popover from "@radix-ui/react-popover";
import { X } from "lucide-react";
import { isInsideDateCalendar } from "../controls";
import { OwnerBlocks, useNodeTree } from "../editor";
import { isOverdue } from "../frame/dates";
import { joinClasses } from "../frame/shared/classes";
import { useTitleRegain } from "../frame/shared/titleFocus";
import { useProjects } from "../projects/queries";
import { useAllDeadlines } from "./deadlines";
import {
  FIELDS,
  fieldLabels,
  fieldText,
  isFieldSet,
  timelineText,
  type TaskField,
} from "./detailModel";
import { InlineTextEdit } from "./InlineTextEdit";
import { OPENS_TASK_ATTRIBUTE } from "./TaskRow";
import { priorityStyles, type TaskModel } from "./model";
import { useAllTasks, useProjectTaskGroups, useUpdateTaskTitle } from "./queries";
import { StatusPicker } from "./StatusPicker";
import { TaskChecklist } from "./TaskChecklist";
import {
  TaskAttributesEditor,
  TaskDatesEditor,
  TaskPriorityEditor,
  TaskProjectEditor,
  useAttributeRows,
} from "./TaskFieldEditors";
import {
  isInsidePickerMenu,
  TaskBlockersEditor,
  TaskDeadlineEditor,
  TaskGroupEditor,
} from "./TaskReferencePickers";

export interface TaskDetailPanelProps {
  task: TaskModel;
  onClose: () => void;
}

export function TaskDetailPanel({ task, onClose }: TaskDetailPanelProps) {
  // Escape closes the panel unless something inside it (a menu, a field) took the key; the focus
  // goes back to the task in the list it was opened from.
  const closeByKey = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "Escape" || event.defaultPrevented) return;
    if (!event.currentTarget.contains(event.target as Node)) return;
    event.preventDefault();
    onClose();
    requestAnimationFrame(() =>
      document
        .querySelector<HTMLElement>(
          `[data-task-id="${CSS.escape(task.id)}"] [${OPENS_TASK_ATTRIBUTE}]`,
        )
        ?.focus(),
    );
  };
  return (
    <div
      className="flex h-full flex-col gap-5 overflow-y-auto p-6"
      data-testid="task-detail"
      onKeyDown={closeByKey}
    >
      <div className="flex items-start justify-between gap-3">
        <StatusPicker task={task} />
        <button
          type="button"
          title="Close"
          aria-label="Close task"
          onClick={onClose}
          className="rounded p-1 text-neutral-500 hover:bg-neutral-800 hover:text-neutral-200"
        >
          <X aria-hidden className="h-4 w-4" />
        </button>
      </div>
      <TaskTitleEditor task={task} />
      <TaskFieldList task={task} />
      <TaskChecklist task={task} />
      <TaskNotes task={task} />
      <p className="text-xs text-neutral-500">{timelineText(task)}</p>
    </div>
  );
}

export function TaskTitleEditor({ task }: { task: TaskModel }) {
  const update = useUpdateTaskTitle();
  const [editing, setEditing] = useState(false);
  // An edit ended by a key hands the focus back to the title; one ended by leaving does not.
  const title = useTitleRegain<HTMLButtonElement>(editing);
  const look = "w-full break-words text-left text-xl font-semibold text-neutral-50";
  if (editing) {
    return (
      <InlineTextEdit
        initial={task.title}
        label="Task title"
        className={joinClasses(look, "rounded bg-transparent focus:outline-none")}
        onEnd={(text, how) => {
          if (how !== "blur") title.byKey();
          setEditing(false);
          const trimmed = text?.trim() ?? "";
          if (trimmed !== "" && trimmed !== task.title)
            update.mutate({ id: task.id, title: trimmed });
        }}
      />
    );
  }
  return (
    <h2>
      <button type="button" ref={title.ref} onClick={() => setEditing(true)} className={look}>
        {task.title}
      </button>
    </h2>
  );
}

const NO_GROUPS: never[] = [];

export function TaskFieldList({ task }: { task: TaskModel }) {
  const tasks = useAllTasks().data ?? [];
  const projects = useProjects().data;
  const deadlines = useAllDeadlines().data;
  const groupsQuery = useProjectTaskGroups(task.projectId);
  const groups = task.projectId === "" ? NO_GROUPS : groupsQuery.data;
  const [open, setOpen] = useState<TaskField | null>(null);
  const [rows, setRows] = useAttributeRows(task);
  const lookups = { projects, groups, deadlines, tasks };

  const editorOf = (field: TaskField): ReactNode => {
    switch (field) {
      case "due":
      case "deadline":
        return <TaskDeadlineEditor task={task} />;
      case "priority":
        return <TaskPriorityEditor task={task} />;
      case "group":
        return <TaskGroupEditor task={task} />;
      case "project":
        return <TaskProjectEditor task={task} />;
      case "dates":
        return <TaskDatesEditor task={task} />;
      case "blockers":
        return <TaskBlockersEditor task={task} />;
      case "attributes":
        return <TaskAttributesEditor task={task} rows={rows} setRows={setRows} />;
    }
  };

  return (
    <dl className="grid grid-cols-[96px_minmax(0,1fr)] items-center gap-x-3 gap-y-1">
      {FIELDS.map((field) => (
        <FieldRow
          key={field}
          field={field}
          open={open === field}
          anotherOpen={open !== null && open !== field}
          // One closing as another opens must not close the new one.
          onOpenChange={(next) =>
            setOpen((current) => (next ? field : current === field ? null : current))
          }
          editor={editorOf(field)}
        >
          <FieldValue task={task} field={field} text={fieldText(task, field, lookups)} />
        </FieldRow>
      ))}
    </dl>
  );
}

function FieldValue({ task, field, text }: { task: TaskModel; field: TaskField; text: string }) {
  const deadlines = useAllDeadlines().data;
  if (!isFieldSet(task, field)) return <span className="text-neutral-500">None</span>;
  if (field === "priority") {
    const dot = priorityStyles[task.priority].dot;
    return (
      <span className="flex items-center gap-1.5">
        {dot && <span aria-hidden className={joinClasses("h-2 w-2 rounded-full", dot)} />}
        {text}
      </span>
    );
  }
  if (field === "due") {
    const deadline = deadlines?.find((d) => d.id === task.deadlineId);
    const overdue =
      deadline !== undefined && !task.doneAt && !deadline.done && isOverdue(deadline.date);
    return <span className={overdue ? "text-red-400" : undefined}>{text}</span>;
  }
  return <span className="truncate">{text}</span>;
}

function FieldRow({
  field,
  open,
  anotherOpen,
  onOpenChange,
  editor,
  children,
}: {
  field: TaskField;
  open: boolean;
  anotherOpen: boolean;
  onOpenChange: (open: boolean) => void;
  editor: ReactNode;
  children: ReactNode;
}) {
  const label = fieldLabels[field];
  return (
    <>
      <dt className="text-xs text-neutral-500">{label}</dt>
      <dd className="min-w-0">
        <Popover.Root open={open} onOpenChange={onOpenChange}>
          <Popover.Trigger
            data-field={field}
            className="flex w-full min-w-0 items-center rounded-md px-2 py-1 text-left text-sm text-neutral-200 hover:bg-neutral-800/60"
          >
            {children}
          </Popover.Trigger>
          <Popover.Portal>
            <Popover.Content
              aria-label={label}
              align="start"
              side="bottom"
              sideOffset={4}
              // Focus goes back to the trigger only when no other field took over: moving it
              // there would count as leaving the new popover and close it.
              onCloseAutoFocus={(event) => {
                if (anotherOpen) event.preventDefault();
              }}
              onInteractOutside={(event) => {
                if (isInsidePickerMenu(event.target) || isInsideDateCalendar(event.target))
                  event.preventDefault();
              }}
              onEscapeKeyDown={(event) => {
                if (isInsidePickerMenu(event.target) || isInsideDateCalendar(event.target))
                  event.preventDefault();
              }}
              className="z-40 flex w-72 flex-col gap-2 rounded-xl border border-neutral-700 bg-raised p-3 shadow-lg"
            >
              {editor}
            </Popover.Content>
          </Popover.Portal>
        </Popover.Root>
      </dd>
    </>
  );
}

export function TaskNotes({ task }: { task: TaskModel }) {
  if (useNodeTree(task.id, "task").isPending) return null;
  return (
    <section aria-label="Notes" className="flex flex-col gap-2">
      <h3 className="text-xs font-medium text-neutral-300">Notes</h3>
      <OwnerBlocks
        contextId={task.id}
        contextType="task"
        projectId={task.projectId === "" ? null : task.projectId}
        addLabel="Add note"
        addClassName="self-start border border-dashed border-neutral-700"
      />
    </section>
  );
}
