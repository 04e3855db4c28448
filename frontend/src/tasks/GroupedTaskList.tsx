import { LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import { useEffect, useMemo, useRef, useState } from "react";
import { ChevronRight, Folder, Plus, Tag, Trash2 } from "lucide-react";
import { EmptyState } from "../controls/Controls";
import { joinClasses } from "../frame/shared/classes";
import { useSteadyClicks } from "../frame/shared/steadyClicks";
import { InlineTextEdit } from "./InlineTextEdit";
import type { TaskGroupModel, TaskModel } from "./model";
import {
  useAllTaskGroups,
  useCreateTaskGroup,
  useDeleteTaskGroup,
  useRenameTaskGroup,
} from "./queries";
import { groupTasks, hiddenSuffix, UNGROUPED } from "./sectionModel";
import { SortableTaskList } from "./SortableTaskList";
import type { TaskFactsLookup } from "./taskMeta";

const NO_GROUPS: TaskGroupModel[] = [];

export interface GroupedTaskListProps {
  tasks: readonly TaskModel[];
  /** The scope's project, or the empty text in the personal view. */
  projectId: string;
  facts: TaskFactsLookup;
  openedId: string | null;
  empty: string;
}

export function GroupedTaskList({
  tasks,
  projectId,
  facts,
  openedId,
  empty,
}: GroupedTaskListProps) {
  const groupsRead = useAllTaskGroups();
  const groups = groupsRead.data ?? NO_GROUPS;
  const { ungrouped, buckets } = useMemo(
    () => groupTasks(tasks, groups, projectId),
    [tasks, groups, projectId],
  );
  const [hidden, setHidden] = useState<ReadonlySet<string>>(new Set());
  const clicks = useSteadyClicks();
  const toggle = (id: string) => {
    const next = new Set(hidden);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    setHidden(next);
  };

  // Tasks drawn without their groups would all look ungrouped.
  const loaded = loadedOf(groupsRead);
  if (loaded.state === "failed")
    return <LoadedFailure loaded={loaded} title="Couldn't load the task groups" />;
  if (loaded.state === "loading") return null;

  return (
    <div className="flex flex-col gap-4" {...clicks}>
      <div className="flex items-center">
        <GroupFilterMenu
          ungroupedCount={ungrouped.length}
          buckets={buckets.map((b) => ({
            id: b.group.id,
            name: b.group.name,
            count: b.tasks.length,
          }))}
          hidden={hidden}
          onToggle={toggle}
        />
      </div>
      {tasks.length === 0 && <EmptyState message={empty} />}
      {!hidden.has(UNGROUPED) && (
        <GroupBucket group={null} tasks={ungrouped} facts={facts} openedId={openedId} />
      )}
      {buckets
        .filter((b) => !hidden.has(b.group.id))
        .map((b) => (
          <GroupBucket
            key={b.group.id}
            group={b.group}
            tasks={b.tasks}
            facts={facts}
            openedId={openedId}
          />
        ))}
      <NewGroupInput projectId={projectId} />
    </div>
  );
}

function GroupFilterMenu({
  ungroupedCount,
  buckets,
  hidden,
  onToggle,
}: {
  ungroupedCount: number;
  buckets: { id: string; name: string; count: number }[];
  hidden: ReadonlySet<string>;
  onToggle: (id: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const suffix = hiddenSuffix(
    buckets.map((b) => b.id),
    hidden,
  );
  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open]);

  const row = (id: string, name: string, count: number, italic: boolean) => (
    <label
      key={id}
      className="flex cursor-pointer items-center gap-2 rounded-md px-2 py-1 text-xs text-neutral-300 hover:bg-neutral-800"
    >
      <input type="checkbox" checked={!hidden.has(id)} onChange={() => onToggle(id)} />
      <span className={joinClasses("min-w-0 flex-1 truncate", italic && "italic")}>{name}</span>
      <span className="text-neutral-500">{count}</span>
    </label>
  );

  return (
    <div ref={box} className="relative">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className={joinClasses(
          "flex items-center gap-1.5 rounded-lg px-2 py-1 text-xs",
          suffix !== ""
            ? "bg-neutral-800 text-neutral-100"
            : "text-neutral-400 hover:text-neutral-200",
        )}
      >
        <Tag aria-hidden className="h-3.5 w-3.5" />
        Groups{suffix}
      </button>
      {open && (
        <div className="absolute left-0 top-full z-30 mt-1 flex max-h-72 w-56 flex-col overflow-y-auto rounded-xl border border-neutral-700 bg-raised p-1 shadow-lg">
          {row(UNGROUPED, "Ungrouped", ungroupedCount, true)}
          {buckets.map((b) => row(b.id, b.name, b.count, false))}
        </div>
      )}
    </div>
  );
}

function GroupBucket({
  group,
  tasks,
  facts,
  openedId,
}: {
  group: TaskGroupModel | null;
  tasks: readonly TaskModel[];
  facts: TaskFactsLookup;
  openedId: string | null;
}) {
  const [open, setOpen] = useState(true);
  const [editing, setEditing] = useState(false);
  const rename = useRenameTaskGroup();
  const remove = useDeleteTaskGroup();
  const name = group?.name ?? "Ungrouped";
  return (
    <section aria-label={name} className="group/bucket flex flex-col gap-1.5">
      <div className="flex min-w-0 items-center gap-2 text-xs font-medium text-neutral-300">
        <button
          type="button"
          aria-expanded={open}
          aria-label={open ? `Fold ${name}` : `Unfold ${name}`}
          onClick={() => setOpen(!open)}
          className="rounded p-0.5 text-neutral-500 hover:text-neutral-200"
        >
          <ChevronRight
            aria-hidden
            className={joinClasses("h-3.5 w-3.5 transition-transform", open && "rotate-90")}
          />
        </button>
        <Folder aria-hidden className="h-3.5 w-3.5 shrink-0 text-neutral-500" />
        {group === null ? (
          <span className="italic">Ungrouped</span>
        ) : editing ? (
          <InlineTextEdit
            initial={group.name}
            label="Group name"
            escapeCommits
            onEnd={(text) => {
              setEditing(false);
              const trimmed = text?.trim() ?? "";
              if (trimmed !== "" && trimmed !== group.name)
                rename.mutate({ id: group.id, name: trimmed });
            }}
            className="min-w-0 rounded bg-neutral-800 px-1.5 py-0.5 text-xs text-neutral-100 focus:outline-none focus:ring-1 focus:ring-edge"
          />
        ) : (
          <button
            type="button"
            onClick={() => setEditing(true)}
            className="min-w-0 truncate text-left hover:text-neutral-100"
          >
            {group.name}
          </button>
        )}
        <span className="text-neutral-500">({tasks.length})</span>
        {group !== null && (
          <button
            type="button"
            title="Delete group"
            aria-label={`Delete group ${group.name}`}
            onClick={() => remove.mutate(group.id)}
            className="rounded p-1 text-neutral-500 opacity-0 hover:text-red-400 focus:opacity-100 group-hover/bucket:opacity-100"
          >
            <Trash2 aria-hidden className="h-3.5 w-3.5" />
          </button>
        )}
      </div>
      {open &&
        (tasks.length === 0 ? (
          <p className="pl-8 text-xs text-neutral-600">None</p>
        ) : (
          <div className="overflow-hidden rounded-xl border border-neutral-800">
            <SortableTaskList tasks={tasks} facts={facts} openedId={openedId} virtual />
          </div>
        ))}
    </section>
  );
}

function NewGroupInput({ projectId }: { projectId: string }) {
  const create = useCreateTaskGroup();
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState("");
  if (projectId === "") return null;
  if (!editing) {
    return (
      <button
        type="button"
        onClick={() => setEditing(true)}
        className="flex items-center gap-1 self-start text-xs text-neutral-400 hover:text-neutral-200"
      >
        <Plus aria-hidden className="h-3.5 w-3.5" /> New group
      </button>
    );
  }
  const close = () => {
    setText("");
    setEditing(false);
  };
  return (
    <input
      dir="auto"
      autoFocus
      value={text}
      placeholder="Group name…"
      aria-label="Group name…"
      onChange={(event) => setText(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          const name = text.trim();
          if (name === "") return;
          create.mutate({ projectId, name });
          close();
        } else if (event.key === "Escape") {
          event.preventDefault();
          close();
        }
      }}
      onBlur={() => {
        if (text.trim() === "") close();
      }}
      className="w-64 self-start rounded-md bg-neutral-800 px-2 py-1 text-xs text-neutral-100 placeholder:text-neutral-500 focus:outline-none focus:ring-1 focus:ring-edge"
    />
  );
}
