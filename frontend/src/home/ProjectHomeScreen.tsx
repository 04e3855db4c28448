import { createElement, useEffect, useRef, useState, type ReactNode } from "react";
import { Calendar, Trash2, X } from "lucide-react";
import { AddBlockButton, NodeTree, useNodeDefinitions, usePendingFocus } from "../editor";
import type { NodeModel } from "../editor/model";
import type { CombinedRead } from "../deadlines/queries";
import { useSaveTracker } from "../frame/data";
import { daysFromToday, shortDate } from "../frame/dates";
import { useHeaderActions } from "../frame/main/headerSlots";
import { useNavigation, type NavigationTarget } from "../frame/navigation";
import { joinClasses } from "../frame/shared/classes";
import { LoadedFailure, loadedOf, RetryButton } from "../frame/shared/LoadFailure";
import { DeleteProjectDialog } from "../projects/DeleteProjectDialog";
import { ProjectAvatar } from "../projects/ProjectAvatar";
import { relativeTime, type ProjectModel } from "../projects/model";
import {
  useClearProjectImage,
  usePickProjectImage,
  useProjects,
  useRenameProject,
  useSetProjectDeadline,
} from "../projects/queries";
import { statusToneStyles } from "../tasks/model";
import { dayLabel } from "../tasks/taskMeta";
import { editedSectionLabels, peopleText } from "./model";
import { ProjectDeadlinePicker } from "./ProjectDeadlinePicker";
import { useProjectHomeData, type ProjectHomeData } from "./useProjectHomeData";

export function ProjectHomeScreen({ projectId }: { projectId: string }) {
  const projects = useProjects();
  const project = projects.data?.find((p) => p.id === projectId);
  const loaded = loadedOf(projects);
  if (loaded.state === "failed")
    return (
      <div data-testid="screen-home" className="h-full">
        <LoadedFailure screen loaded={loaded} title="Couldn't load the projects" />
      </div>
    );
  if (!project) return <div data-testid="screen-home" className="h-full" />;
  return <ProjectHomeWithAction project={project} />;
}

function ProjectHomeWithAction({ project }: { project: ProjectModel }) {
  const [deleting, setDeleting] = useState(false);
  const setActions = useHeaderActions((s) => s.setActions);
  const clearActions = useHeaderActions((s) => s.clearActions);
  useEffect(() => {
    setActions([
      {
        id: "delete-project",
        icon: createElement(Trash2, { "aria-hidden": true, className: "h-4 w-4" }),
        title: "Delete project",
        onClick: () => setDeleting(true),
      },
    ]);
    return () => clearActions();
  }, [setActions, clearActions]);
  return (
    <>
      <ProjectHome project={project} />
      {deleting && <DeleteProjectDialog project={project} onClose={() => setDeleting(false)} />}
    </>
  );
}

const keep = (
  section: NavigationTarget["section"],
  open: NavigationTarget["open"],
  targetId?: string,
): NavigationTarget => ({ project: "keep", section, open, targetId });

export function ProjectHome({ project }: { project: ProjectModel }) {
  const now = new Date();
  const data = useProjectHomeData(project, now);
  return (
    <div data-testid="screen-home" className="h-full min-h-0 overflow-y-auto">
      <div className="mx-auto flex max-w-3xl flex-col gap-8 px-10 py-12">
        <ProjectHeader project={project} data={data} now={now} />
        <HomeSummaryCards data={data} now={now} />
        <AboutSection project={project} description={data.description} />
        <UpNextSection upNext={data.upNext} now={now} />
      </div>
    </div>
  );
}

function ProjectImageControl({ project }: { project: ProjectModel }) {
  const pick = usePickProjectImage();
  const clear = useClearProjectImage();
  return (
    <div className="group relative shrink-0">
      <button
        type="button"
        title="Set project image"
        aria-label="Set project image"
        onClick={() => pick.mutate(project.id)}
        className="block rounded-xl"
      >
        <ProjectAvatar project={project} size="lg" />
      </button>
      {project.imageDataUrl && (
        <button
          type="button"
          title="Remove image"
          aria-label="Remove image"
          onClick={() => clear.mutate(project.id)}
          className="absolute -right-1.5 -top-1.5 flex h-5 w-5 items-center justify-center rounded-full border border-neutral-700 bg-raised text-neutral-300 opacity-0 hover:text-neutral-100 focus:opacity-100 group-focus-within:opacity-100 group-hover:opacity-100"
        >
          <X aria-hidden className="h-3 w-3" />
        </button>
      )}
    </div>
  );
}

export function ProjectNameEditor({ project }: { project: ProjectModel }) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState(project.name);
  const marker = useSaveTracker();
  const rename = useRenameProject();
  const committed = useRef(false);
  useEffect(() => {
    if (!editing) setText(project.name);
  }, [editing, project.name]);

  const commit = () => {
    if (committed.current) return;
    committed.current = true;
    marker.saved();
    setEditing(false);
    const trimmed = text.trim();
    if (trimmed !== "" && trimmed !== project.name)
      rename.mutate({ id: project.id, name: trimmed });
    else setText(project.name);
  };
  const LOOK = "w-full min-w-0 text-3xl font-semibold tracking-tight text-neutral-100";
  if (!editing)
    return (
      <h2
        className={joinClasses(LOOK, "cursor-text break-words")}
        onClick={() => {
          committed.current = false;
          setEditing(true);
        }}
      >
        {project.name}
      </h2>
    );
  return (
    <input
      dir="auto"
      autoFocus
      aria-label="Project name"
      value={text}
      onChange={(event) => {
        setText(event.target.value);
        marker.changed();
      }}
      onBlur={commit}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          commit();
        }
      }}
      className={joinClasses(LOOK, "bg-transparent outline-none")}
    />
  );
}

function ProjectHeader({
  project,
  data,
  now,
}: {
  project: ProjectModel;
  data: ProjectHomeData;
  now: Date;
}) {
  const [pickerAt, setPickerAt] = useState<{ left: number; top: number } | null>(null);
  const setDeadline = useSetProjectDeadline();
  const { chosen, people, activity } = data;
  const meta: string[] = [];
  if (people.status === "ready") meta.push(peopleText(people.value));
  if (activity.status === "ready") meta.push(`edited ${relativeTime(activity.value, now)}`);
  return (
    <div className="flex min-w-0 items-center gap-4">
      <ProjectImageControl project={project} />
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <ProjectNameEditor project={project} />
        <div className="flex min-w-0 flex-wrap items-center gap-x-1.5 text-xs text-neutral-500">
          {chosen.status === "failed" && (
            <LoadedFailure loaded={chosen} title="Couldn't load the deadline" />
          )}
          {chosen.status === "ready" && (
            <button
              type="button"
              onClick={(event) => {
                const rect = event.currentTarget.getBoundingClientRect();
                setPickerAt({ left: rect.left, top: rect.bottom + 6 });
              }}
              className={joinClasses(
                "flex min-w-0 items-center gap-1 rounded hover:underline",
                chosen.value ? chosen.value.tone : "text-neutral-500",
              )}
            >
              <Calendar aria-hidden className="h-3.5 w-3.5 shrink-0" />
              <span className="min-w-0 truncate">
                {chosen.value
                  ? `${chosen.value.deadline.name} · ${chosen.value.label}`
                  : "Set deadline"}
              </span>
            </button>
          )}
          {chosen.status === "ready" && meta.length > 0 && <span aria-hidden>·</span>}
          {meta.length > 0 && <span>{meta.join(" · ")}</span>}
        </div>
      </div>
      {pickerAt && (
        <>
          <div className="fixed inset-0 z-40" onClick={() => setPickerAt(null)} />
          <div className="fixed z-50" style={{ left: pickerAt.left, top: pickerAt.top }}>
            <ProjectDeadlinePicker
              projectId={project.id}
              currentDeadlineId={
                chosen.status === "ready" ? (chosen.value?.deadline.id ?? null) : null
              }
              deadlines={data.deadlines}
              deadlineDays={data.deadlineDays}
              onSelect={(deadlineId) => {
                setDeadline.mutate({ id: project.id, deadlineId });
                setPickerAt(null);
              }}
              onClose={() => setPickerAt(null)}
            />
          </div>
        </>
      )}
    </div>
  );
}

export function HomeSummaryCard<T>({
  label,
  part,
  empty,
  emptyText,
  onOpen,
  children,
}: {
  label: string;
  part: CombinedRead<T>;
  empty: (value: T) => boolean;
  emptyText: string;
  onOpen: () => void;
  children: (value: T) => ReactNode;
}) {
  const ready = part.status === "ready";
  const isEmpty = ready && empty(part.value);
  return (
    <button
      type="button"
      disabled={!ready || isEmpty}
      onClick={onOpen}
      className="flex min-h-[7rem] min-w-0 flex-col items-start gap-1 rounded-xl border border-neutral-800 bg-raised p-4 text-left enabled:hover:border-neutral-700"
    >
      <span className="text-xs text-neutral-500">{label}</span>
      {part.status === "failed" && (
        <>
          <span className="text-sm text-red-400">Couldn&apos;t load</span>
          <span className="break-all font-mono text-xs text-neutral-500">{part.reason}</span>
        </>
      )}
      {part.status === "ready" &&
        (isEmpty ? (
          <span className="text-sm text-neutral-500">{emptyText}</span>
        ) : (
          children(part.value)
        ))}
    </button>
  );
}

function HomeSummaryCards({ data, now }: { data: ProjectHomeData; now: Date }) {
  const navigateTo = useNavigation((s) => s.navigateTo);
  // A card is a button and cannot hold another: trying the failed parts again sits below them.
  const failed = [data.tasks, data.next, data.edited].filter((part) => part.status === "failed");
  return (
    <div className="flex flex-col gap-2">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <HomeSummaryCard
          label="Open tasks"
          part={data.tasks}
          empty={(v) => v.total === 0}
          emptyText="No tasks yet"
          onOpen={() => navigateTo(keep("tasks", "section"))}
        >
          {(v) => (
            <>
              <span className="text-2xl font-semibold text-neutral-100">{v.open}</span>
              <div
                role="progressbar"
                aria-label="Tasks done"
                aria-valuemin={0}
                aria-valuemax={v.total}
                aria-valuenow={v.done}
                className="h-1.5 w-full overflow-hidden rounded-full bg-neutral-800"
              >
                <div
                  className="h-full bg-brand"
                  style={{ width: `${(v.done / v.total) * 100}%` }}
                />
              </div>
              <span className="text-xs text-neutral-500">
                {v.dueSoon} due within {v.windowDays} days
              </span>
            </>
          )}
        </HomeSummaryCard>
        <HomeSummaryCard
          label="Next deadline"
          part={data.next}
          empty={(v) => v === null}
          emptyText="No deadline"
          onOpen={() => {
            if (data.next.status === "ready" && data.next.value)
              navigateTo(keep("deadlines", "page", data.next.value.id));
          }}
        >
          {(v) => (
            <>
              <span className="w-full truncate text-sm font-medium text-neutral-100">
                {v!.name}
              </span>
              <span className="text-xs text-neutral-500">
                {daysFromToday(v!.date, now) < 0 ? "Was due" : "Due"} {shortDate(v!.date)}
              </span>
            </>
          )}
        </HomeSummaryCard>
        <HomeSummaryCard
          label="Last edited"
          part={data.edited}
          empty={(v) => v === null}
          emptyText="Nothing edited yet"
          onOpen={() => {
            if (data.edited.status === "ready" && data.edited.value)
              navigateTo(keep(data.edited.value.section, "page", data.edited.value.id));
          }}
        >
          {(v) => (
            <>
              <span className="w-full truncate text-sm font-medium text-neutral-100">
                {v!.title || "Untitled"}
              </span>
              <span className="text-xs text-neutral-500">
                {editedSectionLabels[v!.section]} · {relativeTime(v!.updatedAt, now)}
              </span>
            </>
          )}
        </HomeSummaryCard>
      </div>
      {failed.length > 0 && (
        <RetryButton
          className="self-start"
          retrying={failed.some((part) => part.retrying)}
          onRetry={() => failed.forEach((part) => part.retry())}
        />
      )}
    </div>
  );
}

function AboutSection({
  project,
  description,
}: {
  project: ProjectModel;
  description: CombinedRead<NodeModel[]>;
}) {
  const definitions = useNodeDefinitions();
  // A project just made opens here with the focus on adding its description.
  const justMade = usePendingFocus((s) => s.pendingOwnerId === project.id);
  const ready = description.status === "ready";
  useEffect(() => {
    if (justMade && ready) usePendingFocus.getState().clearPendingOwner();
  }, [justMade, ready]);
  return (
    <section aria-label="About" className="flex flex-col gap-2">
      <h3 className="text-sm font-semibold text-neutral-300">About</h3>
      {description.status === "failed" && (
        <LoadedFailure loaded={description} title="Couldn't load the description" />
      )}
      {description.status === "ready" &&
        (description.value.length === 0 ? (
          <AddBlockButton
            contextId={project.id}
            contextType="project"
            label="Add a description"
            autoFocus={justMade}
            className="self-start hover:bg-neutral-800/60"
          />
        ) : (
          <>
            <NodeTree
              nodes={description.value}
              projectId={project.id}
              contextId={project.id}
              contextType="project"
              definitions={definitions.data ?? []}
            />
            <AddBlockButton
              contextId={project.id}
              contextType="project"
              className="self-start hover:bg-neutral-800/60"
            />
          </>
        ))}
    </section>
  );
}

function UpNextSection({ upNext, now }: { upNext: ProjectHomeData["upNext"]; now: Date }) {
  const navigateTo = useNavigation((s) => s.navigateTo);
  return (
    <section aria-label="Up next" className="flex flex-col gap-2">
      <div className="flex items-center justify-between">
        <h3 className="text-sm font-semibold text-neutral-300">Up next</h3>
        <button
          type="button"
          onClick={() => navigateTo(keep("tasks", "section"))}
          className="rounded px-1 text-xs text-neutral-400 hover:text-neutral-100"
        >
          All tasks
        </button>
      </div>
      {upNext.status === "failed" && <LoadedFailure loaded={upNext} title="Couldn't load" />}
      {upNext.status === "ready" &&
        (upNext.value.length === 0 ? (
          <p className="text-sm text-neutral-500">Nothing due</p>
        ) : (
          <ul className="flex flex-col">
            {upNext.value.map(({ task, deadline, tone }) => (
              <li key={task.id} className="min-w-0">
                <button
                  type="button"
                  onClick={() => navigateTo(keep("tasks", "task", task.id))}
                  className="flex w-full min-w-0 items-center gap-2 rounded px-2 py-1.5 text-left text-sm hover:bg-neutral-800/60"
                >
                  <span
                    aria-hidden
                    className={joinClasses(
                      "h-2 w-2 shrink-0 rounded-full",
                      statusToneStyles[tone].dot,
                    )}
                  />
                  <span className="min-w-0 flex-1 truncate text-neutral-200">{task.title}</span>
                  <span
                    className={joinClasses(
                      "shrink-0 text-xs",
                      daysFromToday(deadline.date, now) < 0 ? "text-red-400" : "text-neutral-500",
                    )}
                  >
                    {dayLabel(deadline.date, now)}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        ))}
    </section>
  );
}
