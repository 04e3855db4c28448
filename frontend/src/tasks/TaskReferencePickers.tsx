import {
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from "react";
import { createPortal } from "react-dom";
import { Calendar, Plus, Tag, X } from "lucide-react";
import { RefusalText, useRefusal } from "../controls";
import { mediumDate } from "../frame/dates";
import { joinClasses } from "../frame/shared/classes";
import { useProjects } from "../projects/queries";
import { useAllDeadlines } from "./deadlines";
import {
  blockerChoices,
  deadlineChoices,
  groupChoices,
  isOrphaned,
  moreBlockersText,
  NO_PROJECT_FOR_DEADLINES,
  NO_PROJECT_FOR_GROUPS,
} from "./detailModel";
import type { TaskModel } from "./model";
import {
  useAddDependency,
  useAllTasks,
  useCreateTaskGroup,
  useProjectTaskGroups,
  useRemoveDependency,
  useSetTaskDeadline,
  useSetTaskGroup,
} from "./queries";
import { lookupLabel } from "./taskMeta";

/** Marks the floating menus, so that the popover they open from does not close on them. */
export const PICKER_MENU_ATTRIBUTE = "data-task-picker";

export function isInsidePickerMenu(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(`[${PICKER_MENU_ATTRIBUTE}]`) !== null;
}

interface MenuAt {
  x: number;
  y: number;
}

// Where the menu is open (null while closed) and its search text, which closing clears. Closing
// gives the focus back to the button that opened the menu, so the next key goes on from there.
function usePickerMenu() {
  const [at, setAt] = useState<MenuAt | null>(null);
  const [search, setSearch] = useState("");
  const opener = useRef<HTMLElement | null>(null);
  return {
    at,
    search,
    setSearch,
    openAt: (event: ReactMouseEvent) => {
      opener.current = event.currentTarget instanceof HTMLElement ? event.currentTarget : null;
      // A button pressed by a key reports no pointer: the menu opens under the button.
      const box = opener.current?.getBoundingClientRect();
      const byKey = event.detail === 0 && box !== undefined;
      setAt(byKey ? { x: box.left, y: box.bottom } : { x: event.clientX, y: event.clientY });
    },
    close: () => {
      setAt(null);
      setSearch("");
      if (opener.current?.isConnected) opener.current.focus();
    },
  };
}

// Arrow keys move the focus through the menu's field and choices, wrapping at either end; Escape
// closes the menu from any of them.
function menuKeys(event: ReactKeyboardEvent<HTMLElement>, onClose: () => void) {
  if (event.key === "Escape") {
    event.preventDefault();
    event.stopPropagation();
    onClose();
    return;
  }
  if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
  const stops = [
    ...event.currentTarget.querySelectorAll<HTMLElement>("input, button:not([disabled])"),
  ];
  if (stops.length === 0) return;
  event.preventDefault();
  const at = stops.indexOf(document.activeElement as HTMLElement);
  const step = event.key === "ArrowDown" ? 1 : -1;
  stops[(at + step + stops.length) % stops.length]?.focus();
}

// A menu fixed at the click that opened it, over a layer that closes it when clicked.
function PickerMenu({
  at,
  width,
  placeholder,
  search,
  onSearch,
  onEnter,
  onClose,
  children,
}: {
  at: MenuAt;
  width: string;
  placeholder: string;
  search: string;
  onSearch: (text: string) => void;
  onEnter?: () => void;
  onClose: () => void;
  children: ReactNode;
}) {
  const left = Math.max(0, Math.min(at.x, window.innerWidth - 16 * 20));
  return createPortal(
    <div {...{ [PICKER_MENU_ATTRIBUTE]: "" }}>
      <div aria-hidden className="fixed inset-0 z-50" onMouseDown={onClose} />
      <div
        role="dialog"
        aria-label={placeholder}
        className={joinClasses(
          "fixed z-50 flex max-h-80 flex-col rounded-xl border border-neutral-700 bg-raised shadow-lg",
          width,
        )}
        style={{ left, top: at.y + 4 }}
        onKeyDown={(event) => menuKeys(event, onClose)}
      >
        <input
          dir="auto"
          autoFocus
          value={search}
          placeholder={placeholder}
          aria-label={placeholder}
          onChange={(event) => onSearch(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              onEnter?.();
            }
          }}
          className="m-2 rounded-md bg-neutral-800 px-2 py-1 text-xs text-neutral-100 placeholder:text-neutral-500 focus:outline-none focus:ring-1 focus:ring-edge"
        />
        <div className="flex min-h-0 flex-col overflow-y-auto px-1 pb-2">{children}</div>
      </div>
    </div>,
    document.body,
  );
}

const choiceClass = (current: boolean) =>
  joinClasses(
    "flex w-full flex-col rounded-md px-2 py-1 text-left text-xs",
    current ? "bg-neutral-700 text-neutral-50" : "text-neutral-300 hover:bg-neutral-800",
  );

const NOTE = "px-2 py-1 text-xs text-neutral-500";

function ReferenceButton({
  icon,
  label,
  set,
  orphaned,
  orphanTip,
  onOpen,
}: {
  icon: ReactNode;
  label: string;
  set: boolean;
  orphaned: boolean;
  orphanTip: string;
  onOpen: (event: ReactMouseEvent) => void;
}) {
  return (
    <button
      type="button"
      title={orphaned ? orphanTip : undefined}
      onClick={onOpen}
      className={joinClasses(
        "flex min-w-0 flex-1 items-center gap-1.5 rounded-md px-2 py-1 text-left text-xs",
        orphaned
          ? "text-neutral-500 line-through"
          : set
            ? "bg-neutral-800 text-neutral-200"
            : "text-neutral-500 hover:text-neutral-300",
      )}
    >
      {icon}
      <span className="truncate">{label}</span>
    </button>
  );
}

// A reference of the task, the button that clears it while it is set, and a refusal under both.
function ReferenceRow({
  clearTip,
  onClear,
  refusal,
  ...button
}: Parameters<typeof ReferenceButton>[0] & {
  clearTip: string;
  onClear: () => void;
  refusal: string | null;
}) {
  return (
    <>
      <div className="flex items-center gap-1">
        <ReferenceButton {...button} />
        {button.set && <ClearButton tip={clearTip} onClear={onClear} />}
      </div>
      <RefusalText text={refusal} />
    </>
  );
}

function NoneChoice({ label, onChoose }: { label: string; onChoose: () => void }) {
  return (
    <button type="button" className={choiceClass(false)} onClick={onChoose}>
      {label}
    </button>
  );
}

function ClearButton({ tip, onClear }: { tip: string; onClear: () => void }) {
  return (
    <button
      type="button"
      title={tip}
      aria-label={tip}
      onClick={onClear}
      className="rounded p-1 text-neutral-500 hover:text-neutral-200"
    >
      <X aria-hidden className="h-3.5 w-3.5" />
    </button>
  );
}

export function TaskGroupEditor({ task }: { task: TaskModel }) {
  const groupsQuery = useProjectTaskGroups(task.projectId);
  const setGroup = useSetTaskGroup();
  const createGroup = useCreateTaskGroup();
  const menu = usePickerMenu();
  const { search, close } = menu;
  const { refusal, handlers } = useRefusal();
  const groups = task.projectId === "" ? [] : groupsQuery.data;
  const hasProject = task.projectId !== "";
  const { listed, canCreate } = groupChoices(hasProject ? (groups ?? []) : [], search);
  const offerCreate = canCreate && hasProject;

  const choose = (groupId: string) => {
    close();
    setGroup.mutate({ id: task.id, groupId }, handlers);
  };
  const create = () => {
    if (!offerCreate) return;
    const name = search.trim();
    close();
    createGroup.mutate(
      { projectId: task.projectId, name },
      {
        onSuccess: (group) => setGroup.mutate({ id: task.id, groupId: group.id }, handlers),
        onError: handlers.onError,
      },
    );
  };

  return (
    <div className="flex flex-col gap-1.5">
      <ReferenceRow
        icon={<Tag aria-hidden className="h-3.5 w-3.5 shrink-0" />}
        label={lookupLabel(task.groupId, "group", groups)}
        set={task.groupId !== null}
        orphaned={isOrphaned(task.groupId, groups)}
        orphanTip="This group no longer exists"
        onOpen={menu.openAt}
        clearTip="Clear group"
        onClear={() => choose("")}
        refusal={refusal}
      />
      {menu.at && (
        <PickerMenu
          at={menu.at}
          width="w-72"
          placeholder="Search or create group…"
          search={search}
          onSearch={menu.setSearch}
          onEnter={create}
          onClose={close}
        >
          {!hasProject && <p className={NOTE}>{NO_PROJECT_FOR_GROUPS}</p>}
          {task.groupId !== null && <NoneChoice label="No group" onChoose={() => choose("")} />}
          {listed.map((group) => (
            <button
              key={group.id}
              type="button"
              className={choiceClass(group.id === task.groupId)}
              onClick={() => choose(group.id)}
            >
              <span className="truncate">{group.name}</span>
            </button>
          ))}
          {offerCreate && (
            <button type="button" className={choiceClass(false)} onClick={create}>
              <span className="truncate">Create &quot;{search.trim()}&quot;</span>
            </button>
          )}
          {hasProject && (groups ?? []).length === 0 && search.trim() === "" && (
            <p className={NOTE}>No groups yet — type a name to create one</p>
          )}
        </PickerMenu>
      )}
    </div>
  );
}

export function TaskDeadlineEditor({ task }: { task: TaskModel }) {
  const deadlines = useAllDeadlines().data;
  const setDeadline = useSetTaskDeadline();
  const menu = usePickerMenu();
  const { search, close } = menu;
  const { refusal, handlers } = useRefusal();
  const hasProject = task.projectId !== "";
  const { inProject, listed } = deadlineChoices(deadlines ?? [], task.projectId, search);

  const choose = (deadlineId: string) => {
    close();
    setDeadline.mutate({ id: task.id, deadlineId }, handlers);
  };

  return (
    <div className="flex flex-col gap-1.5">
      <ReferenceRow
        icon={<Calendar aria-hidden className="h-3.5 w-3.5 shrink-0" />}
        label={lookupLabel(task.deadlineId, "deadline", deadlines)}
        set={task.deadlineId !== null}
        orphaned={isOrphaned(task.deadlineId, deadlines)}
        orphanTip="This deadline no longer exists"
        onOpen={menu.openAt}
        clearTip="Clear deadline"
        onClear={() => choose("")}
        refusal={refusal}
      />
      {menu.at && (
        <PickerMenu
          at={menu.at}
          width="w-72"
          placeholder="Search deadlines…"
          search={search}
          onSearch={menu.setSearch}
          onClose={close}
        >
          {!hasProject && <p className={NOTE}>{NO_PROJECT_FOR_DEADLINES}</p>}
          {task.deadlineId !== null && (
            <NoneChoice label="No deadline" onChoose={() => choose("")} />
          )}
          {listed.map((deadline) => (
            <button
              key={deadline.id}
              type="button"
              className={choiceClass(deadline.id === task.deadlineId)}
              onClick={() => choose(deadline.id)}
            >
              <span className="truncate">{deadline.name}</span>
              <span className="text-2xs text-neutral-500">{mediumDate(deadline.date)}</span>
            </button>
          ))}
          {listed.length === 0 && hasProject && (
            <p className={NOTE}>
              {inProject.length === 0 ? "No deadlines in this project yet" : "No matches"}
            </p>
          )}
        </PickerMenu>
      )}
    </div>
  );
}

export function TaskBlockersEditor({ task }: { task: TaskModel }) {
  const tasks = useAllTasks().data ?? [];
  const projects = useProjects().data;
  const addDependency = useAddDependency();
  const removeDependency = useRemoveDependency();
  const menu = usePickerMenu();
  const { search, close } = menu;
  const { refusal, handlers } = useRefusal();
  const byId = new Map(tasks.map((t) => [t.id, t]));
  const projectName = (projectId: string) =>
    projects?.find((p) => p.id === projectId)?.name ?? "No project";
  const choices = menu.at ? blockerChoices(task, tasks, search) : null;

  return (
    <div className="flex flex-col gap-1.5">
      {task.dependsOn.map((id) => {
        const blocker = byId.get(id);
        return (
          <div key={id} className="flex items-center gap-1">
            <div className="flex min-w-0 flex-1 flex-col rounded-md bg-neutral-800 px-2 py-1 text-xs">
              {blocker ? (
                <span
                  className={joinClasses(
                    "truncate",
                    blocker.doneAt ? "text-neutral-500 line-through" : "text-neutral-200",
                  )}
                >
                  {blocker.title}
                </span>
              ) : (
                <span className="italic text-neutral-500">Deleted task</span>
              )}
              {blocker && blocker.projectId !== task.projectId && (
                <span className="truncate text-2xs text-neutral-500">
                  {projectName(blocker.projectId)}
                </span>
              )}
            </div>
            <ClearButton
              tip="Remove dependency"
              onClear={() => removeDependency.mutate({ id: task.id, blockerId: id }, handlers)}
            />
          </div>
        );
      })}
      <button
        type="button"
        onClick={menu.openAt}
        className="flex items-center gap-1 self-start text-xs text-neutral-400 hover:text-neutral-200"
      >
        <Plus aria-hidden className="h-3.5 w-3.5" /> Waits on…
      </button>
      <RefusalText text={refusal} />
      {menu.at && choices && (
        <PickerMenu
          at={menu.at}
          width="w-80"
          placeholder="Search tasks in any project…"
          search={search}
          onSearch={menu.setSearch}
          onClose={close}
        >
          {choices.listed.map((choice) => (
            <button
              key={choice.id}
              type="button"
              className={choiceClass(false)}
              onClick={() => {
                close();
                addDependency.mutate({ id: task.id, blockerId: choice.id }, handlers);
              }}
            >
              <span
                className={joinClasses(
                  "truncate",
                  choice.doneAt && "text-neutral-500 line-through",
                )}
              >
                {choice.title}
              </span>
              <span className="truncate text-2xs text-neutral-500">
                {projectName(choice.projectId)}
              </span>
            </button>
          ))}
          {choices.listed.length === 0 && (
            <p className={NOTE}>
              {search.trim() !== "" ? "No task matches" : "No other tasks to depend on"}
            </p>
          )}
          {choices.more > 0 && <p className={NOTE}>{moreBlockersText(choices.more)}</p>}
        </PickerMenu>
      )}
    </div>
  );
}
