import {
  useEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from "react";
import { useHeaderContent } from "../frame/main/headerSlots";
import { useNavigation } from "../frame/navigation";
import { readTaskPanelWidth, storeWidth, TASK_PANEL_WIDTH_KEY } from "../frame/shared/storedWidth";
import { LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import { useSectionSearch } from "../controls/hooks";
import { AddTaskBox } from "./AddTaskBox";
import { GroupedTaskList } from "./GroupedTaskList";
import { useTasksLayout } from "./layoutStore";
import { LIST_DEFAULTS, resolveTaskStatus, viewMatches } from "./model";
import { useAllTasks, useStatuses } from "./queries";
import {
  clampTaskPanelWidth,
  boardMessage,
  emptyMessage,
  incrementalTaskSearch,
  scopeTasks,
  statusSections,
  viewCounts,
} from "./sectionModel";
import { StatusTaskList } from "./StatusTaskList";
import { TaskBoard } from "./TaskBoard";
import { TaskDetailPanel } from "./TaskDetailPanel";
import { TaskFilterMenu, TaskLayoutToggle, type TaskScreenSettings } from "./TaskHeaderControls";
import { ThirtyDayChart } from "./ThirtyDayChart";
import { useTaskMeta } from "./useTaskMeta";

export function TasksSection() {
  const projectId = useNavigation((s) => s.selectedProjectId);
  const selectedTaskId = useNavigation((s) => s.selectedTaskId);
  const closeTask = useNavigation((s) => s.closeTask);
  const search = useSectionSearch("Search tasks…");
  const layout = useTasksLayout((s) => s.layout);
  const setLayout = useTasksLayout((s) => s.setLayout);
  const [settings, setSettings] = useState<TaskScreenSettings>(LIST_DEFAULTS);
  const [revealId, setRevealId] = useState<string | null>(null);

  const tasks = useAllTasks();
  const statuses = useStatuses();

  const scopeKey = projectId ?? "personal";
  const statusList = useMemo(() => statuses.data ?? [], [statuses.data]);
  const all = useMemo(() => tasks.data ?? [], [tasks.data]);
  const scoped = useMemo(() => scopeTasks(all, projectId), [all, projectId]);
  // Each key narrows the list it narrowed before, when the text only grew.
  const [narrow] = useState(incrementalTaskSearch);
  const searched = useMemo(() => narrow(scoped, search), [narrow, scoped, search]);
  const shown = useMemo(
    () => searched.filter((t) => viewMatches(settings.view, t.doneAt !== null)),
    [searched, settings.view],
  );
  const counts = useMemo(() => viewCounts(searched), [searched]);
  const opened = useMemo(
    () => scoped.find((t) => t.id === selectedTaskId) ?? null,
    [scoped, selectedTaskId],
  );

  const facts = useTaskMeta(projectId === null);

  const sections = useMemo(
    () => statusSections(shown, statusList, (t) => resolveTaskStatus(t, statusList).key),
    [shown, statusList],
  );

  const ready = tasks.data !== undefined && statuses.data !== undefined;

  const setContent = useHeaderContent((s) => s.setContent);
  const clearContent = useHeaderContent((s) => s.clearContent);
  useEffect(() => {
    setContent(
      <div className="flex items-center gap-2">
        <TaskLayoutToggle layout={layout} onChange={setLayout} />
        <TaskFilterMenu
          layout={layout}
          settings={settings}
          counts={ready ? counts : null}
          onChange={setSettings}
        />
      </div>,
    );
  }, [setContent, layout, setLayout, settings, counts, ready]);
  useEffect(() => clearContent, [clearContent]);

  const empty = emptyMessage(scoped.length, searched.length, settings.view);
  // Until both lists are in there is nothing to count, and no list to call empty.
  const loaded = loadedOf(tasks, statuses);

  return (
    <TaskSplit
      opened={opened !== null}
      detail={opened && <TaskDetailPanel key={opened.id} task={opened} onClose={closeTask} />}
    >
      <div className="flex flex-col gap-4">
        {/* Tasks typed one after another each scroll the list to their row: the box stays at the
            top of the pane, over the rows, for the next one. */}
        <div className="sticky -top-6 z-10 -mx-6 -mt-6 bg-neutral-950 px-6 pb-2 pt-6">
          <AddTaskBox
            key={scopeKey}
            projectId={projectId ?? undefined}
            onAdded={(task) => setRevealId(task.id)}
          />
        </div>
        {loaded.state === "failed" ? (
          <LoadedFailure loaded={loaded} title="Couldn't load the tasks" />
        ) : loaded.state === "loading" ? null : (
          <>
            {settings.chart && <ThirtyDayChart tasks={searched} />}
            {layout === "board" ? (
              <TaskBoard
                key={`board:${scopeKey}`}
                tasks={searched}
                facts={facts}
                openedId={opened?.id ?? null}
                message={boardMessage(scoped.length, searched.length)}
              />
            ) : settings.grouping === "group" ? (
              <GroupedTaskList
                key={`groups:${scopeKey}`}
                tasks={shown}
                projectId={projectId ?? ""}
                facts={facts}
                openedId={opened?.id ?? null}
                empty={empty}
              />
            ) : (
              <StatusTaskList
                sections={sections}
                facts={facts}
                openedId={opened?.id ?? null}
                revealId={revealId}
                scopeKey={scopeKey}
                empty={empty}
              />
            )}
          </>
        )}
      </div>
    </TaskSplit>
  );
}

// The list beside an opened task keeps the width the user dragged it to.
function TaskSplit({
  opened,
  children,
  detail,
}: {
  opened: boolean;
  children: ReactNode;
  detail?: ReactNode;
}) {
  const container = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(readTaskPanelWidth);
  const showDetail = opened && detail !== undefined && detail !== null;

  const startResize = (event: ReactMouseEvent) => {
    event.preventDefault();
    const box = container.current?.getBoundingClientRect();
    if (!box) return;
    const previousCursor = document.body.style.cursor;
    document.body.style.cursor = "col-resize";
    let last = width;
    const onMove = (move: MouseEvent) => {
      last = clampTaskPanelWidth(move.clientX - box.left, box.width);
      setWidth(last);
    };
    const onUp = () => {
      document.body.style.cursor = previousCursor;
      document.removeEventListener("mousemove", onMove);
      document.removeEventListener("mouseup", onUp);
      storeWidth(TASK_PANEL_WIDTH_KEY, last);
    };
    document.addEventListener("mousemove", onMove);
    document.addEventListener("mouseup", onUp);
  };

  return (
    <div ref={container} className="flex h-full min-h-0">
      <div
        // Rows scrolled to stop below the add box that stays over them.
        className="min-w-0 scroll-pt-20 overflow-y-auto p-6"
        style={showDetail ? { width, flexShrink: 0 } : { flex: 1 }}
      >
        {children}
      </div>
      {showDetail && (
        <>
          <div
            role="separator"
            aria-orientation="vertical"
            onMouseDown={startResize}
            className="w-1 shrink-0 cursor-col-resize bg-neutral-800"
          />
          <div className="min-w-0 flex-1 overflow-y-auto border-l border-neutral-800">{detail}</div>
        </>
      )}
    </div>
  );
}
