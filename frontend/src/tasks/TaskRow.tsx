import { useRef, type ReactNode, type Ref } from "react";
import { Check, ListChecks, Trash2 } from "lucide-react";
import { joinClasses } from "../frame/shared/classes";
import { CLICK_UNIT } from "../frame/shared/steadyClicks";
import { useNavigation } from "../frame/navigation";
import { projectColor } from "../projects/model";
import { priorityLabels, statusToneStyles, type TaskModel } from "./model";
import { useDeleteTask, useSetBuiltinStatus } from "./queries";
import type { TaskFacts } from "./taskMeta";

// A row whose task is being finished, reopened or deleted is leaving its place: its buttons take
// no further click until the core has answered.
function useLeaving() {
  const leaving = useRef(false);
  return (act: (settled: () => void) => void) => {
    if (leaving.current) return;
    leaving.current = true;
    act(() => {
      leaving.current = false;
    });
  };
}

export function StatusCircleButton({ task, tone }: { task: TaskModel; tone: TaskFacts["tone"] }) {
  const setStatus = useSetBuiltinStatus();
  const once = useLeaving();
  const done = task.doneAt !== null;
  const look = statusToneStyles[tone];
  const status = done ? (task.startedAt ? "doing" : "todo") : "done";
  return (
    <button
      type="button"
      title={done ? "Reopen" : "Mark done"}
      aria-label={done ? `Reopen ${task.title}` : `Mark ${task.title} done`}
      onClick={() =>
        once((settled) => setStatus.mutate({ id: task.id, status }, { onSettled: settled }))
      }
      className={joinClasses(
        "group flex h-4 w-4 shrink-0 items-center justify-center rounded-full",
        look.circle,
      )}
    >
      <Check className={joinClasses("h-3 w-3", look.glyph)} aria-hidden />
    </button>
  );
}

// A long project name takes at most a third of the row and is cut; the whole name is its tooltip.
export function ProjectLabel({ project }: { project: NonNullable<TaskFacts["project"]> }) {
  return (
    <span
      title={project.name}
      className={joinClasses(
        "flex min-w-0 max-w-[33%] shrink-0 items-center gap-1.5 text-xs",
        project.known ? "text-neutral-400" : "text-neutral-600",
      )}
    >
      {project.colorKey !== null && (
        <span
          aria-hidden
          className={joinClasses("h-2 w-2 shrink-0 rounded-full", projectColor(project.colorKey))}
        />
      )}
      <span className="truncate">{project.name}</span>
    </span>
  );
}

export function TaskMetaChips({ task, facts }: { task: TaskModel; facts: TaskFacts }) {
  const chips: ReactNode[] = [];
  if (facts.checklist) {
    const { done, total, complete } = facts.checklist;
    chips.push(
      <span
        key="checklist"
        title="Checklist"
        aria-label={`Checklist ${done} of ${total} done`}
        className={joinClasses(
          "flex items-center gap-1 text-xs",
          complete ? "text-emerald-400" : "text-neutral-400",
        )}
      >
        <ListChecks className="h-3.5 w-3.5" aria-hidden />
        {done}/{total}
      </span>,
    );
  }
  if (task.priority === "urgent" || task.priority === "high") {
    const label = `${priorityLabels[task.priority]} priority`;
    chips.push(
      <span
        key="priority"
        title={label}
        aria-label={label}
        className={joinClasses(
          "h-2 w-2 rounded-full",
          task.priority === "urgent" ? "bg-red-400" : "bg-amber-400",
        )}
      />,
    );
  }
  if (facts.blocked !== undefined) {
    const n = facts.blocked;
    chips.push(
      <span
        key="waiting"
        title={`Waiting on ${n} unfinished task${n === 1 ? "" : "s"}`}
        className="text-xs text-neutral-400"
      >
        waits on {n}
      </span>,
    );
  }
  if (facts.due) {
    chips.push(
      <span
        key="due"
        className={joinClasses(
          "rounded px-1.5 py-0.5 text-2xs",
          facts.due.overdue ? "bg-red-950/50 text-red-400" : "bg-neutral-800 text-neutral-400",
        )}
      >
        {facts.due.label}
      </span>,
    );
  }
  if (chips.length === 0) return null;
  // In a narrow column the chips give way, cut at the end, and the title keeps its room.
  return (
    <span className="flex min-w-0 shrink items-center gap-2 overflow-hidden whitespace-nowrap [&>*]:shrink-0">
      {chips}
    </span>
  );
}

export function DeleteTaskButton({ task }: { task: TaskModel }) {
  const remove = useDeleteTask();
  const once = useLeaving();
  return (
    <button
      type="button"
      title="Delete"
      aria-label={`Delete ${task.title}`}
      onClick={() => once((settled) => remove.mutate(task.id, { onSettled: settled }))}
      className="shrink-0 rounded p-1 text-neutral-500 opacity-0 hover:text-red-400 focus:opacity-100 group-hover/row:opacity-100"
    >
      <Trash2 className="h-3.5 w-3.5" aria-hidden />
    </button>
  );
}

/** The room of the reorder grip at a row's start: 14 px wide, pulled 4 px into the row's padding. */
export const HANDLE_SLOT = "-ml-1 w-3.5 shrink-0";

export interface TaskRowProps {
  task: TaskModel;
  facts: TaskFacts;
  handle?: ReactNode;
  opened: boolean;
  titleRef?: Ref<HTMLButtonElement>;
}

/** Marks a task's title button in the lists and on the board: where the focus goes back to. */
export const OPENS_TASK_ATTRIBUTE = "data-opens-task";

export function TaskRow({ task, facts, handle, opened, titleRef }: TaskRowProps) {
  const openTask = useNavigation((s) => s.openTask);
  const done = task.doneAt !== null;
  return (
    <div
      data-task-id={task.id}
      {...{ [CLICK_UNIT]: `task:${task.id}` }}
      className={joinClasses(
        "group/row relative flex h-11 items-center gap-2 px-3",
        opened ? "bg-neutral-800" : "hover:bg-neutral-800/50",
      )}
    >
      {opened && <span aria-hidden className="absolute inset-y-0 left-0 w-0.5 bg-brand" />}
      {/* Rows without a grip keep its room, so that every circle stands in one column. */}
      {handle ?? <span aria-hidden className={HANDLE_SLOT} />}
      <StatusCircleButton task={task} tone={facts.tone} />
      {facts.project && <ProjectLabel project={facts.project} />}
      <button
        ref={titleRef}
        type="button"
        title={task.title}
        {...{ [OPENS_TASK_ATTRIBUTE]: "" }}
        onClick={() => openTask(task.id)}
        className={joinClasses(
          "min-w-24 flex-1 truncate text-left text-sm",
          done ? "text-neutral-500 line-through" : "text-neutral-100",
        )}
      >
        {task.title}
      </button>
      <TaskMetaChips task={task} facts={facts} />
      <DeleteTaskButton task={task} />
    </div>
  );
}
