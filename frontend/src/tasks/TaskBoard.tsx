import {
  memo,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type HTMLAttributes,
  type ReactNode,
} from "react";
import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  useDroppable,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragOverEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import {
  SortableContext,
  sortableKeyboardCoordinates,
  useSortable,
  verticalListSortingStrategy,
  type SortingStrategy,
} from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVertical } from "lucide-react";
import { joinClasses } from "../frame/shared/classes";
import { PointerDragSensor } from "../frame/shared/pointerDrag";
import { useNavigation } from "../frame/navigation";
import {
  boardCollision,
  boardColumns,
  boardDropIntent,
  columnId,
  type BoardColumnData,
} from "./boardModel";
import { dragAnnouncements, DRAG_INSTRUCTIONS } from "./dragging";
import { statusToneStyles, type BuiltinStatus, type TaskModel } from "./model";
import { useMoveTask, useSetBuiltinStatus } from "./queries";
import { visibleCount } from "./sectionModel";
import { useVirtualRows } from "./virtualRows";
import type { TaskFacts, TaskFactsLookup } from "./taskMeta";
import { sameEntries, sameFacts } from "./sameProps";
import {
  DeleteTaskButton,
  OPENS_TASK_ATTRIBUTE,
  ProjectLabel,
  StatusCircleButton,
  TaskMetaChips,
} from "./TaskRow";
import { focusWhenShown } from "../frame/shared/focusAfterRemoval";

export interface TaskBoardProps {
  tasks: readonly TaskModel[];
  facts: TaskFactsLookup;
  openedId: string | null;
  /** The section's message over the board, or null. */
  message: string | null;
}

// A card of one line; a card with chips or a long title is measured when it is drawn.
const cardHeight = () => 44;

// The done column keeps its order by end date: its cards do not make room while one passes.
const noReordering: SortingStrategy = () => null;

export function TaskBoard({ tasks, facts, openedId, message }: TaskBoardProps) {
  const columns = useMemo(() => boardColumns(tasks), [tasks]);
  const move = useMoveTask();
  const setStatus = useSetBuiltinStatus();
  const [dragged, setDragged] = useState<string | null>(null);
  const [receiving, setReceiving] = useState<BuiltinStatus | null>(null);
  const sensors = useSensors(
    useSensor(PointerDragSensor, { distance: 4 }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const byId = useMemo(() => new Map(tasks.map((t) => [t.id, t])), [tasks]);

  const forget = () => {
    setDragged(null);
    setReceiving(null);
  };
  const onDragStart = (event: DragStartEvent) => setDragged(String(event.active.id));
  const onDragOver = (event: DragOverEvent) => {
    const intent = boardDropIntent(
      columns,
      String(event.active.id),
      event.over ? String(event.over.id) : null,
    );
    setReceiving(intent?.kind === "status" ? intent.status : null);
  };
  const onDragEnd = (event: DragEndEvent) => {
    forget();
    const id = String(event.active.id);
    const intent = boardDropIntent(columns, id, event.over ? String(event.over.id) : null);
    // A card moved by keyboard is drawn anew in its new place: its handle there keeps the focus,
    // so the next arrow moves it on.
    const keepFocus =
      event.activatorEvent instanceof KeyboardEvent ? { onSettled: () => focusHandle(id) } : {};
    if (intent?.kind === "reorder")
      move.mutate({ id, afterId: intent.afterId, beforeId: intent.beforeId }, keepFocus);
    else if (intent?.kind === "status") setStatus.mutate({ id, status: intent.status }, keepFocus);
  };

  const draggedTask = dragged ? byId.get(dragged) : undefined;

  return (
    <div className="flex flex-col gap-4">
      {message !== null && <p className="text-center text-sm italic text-neutral-500">{message}</p>}
      <DndContext
        sensors={sensors}
        collisionDetection={boardCollision}
        accessibility={{
          announcements: dragAnnouncements((id) => byId.get(String(id))?.title),
          screenReaderInstructions: { draggable: DRAG_INSTRUCTIONS },
        }}
        onDragStart={onDragStart}
        onDragOver={onDragOver}
        onDragEnd={onDragEnd}
        onDragCancel={forget}
      >
        <div className="grid grid-cols-[repeat(3,minmax(240px,1fr))] gap-4 overflow-x-auto pb-2">
          {columns.map((column) => (
            <BoardColumn
              key={column.status}
              column={column}
              facts={facts}
              openedId={openedId}
              dragged={dragged}
              receiving={receiving === column.status}
            />
          ))}
        </div>
        <DragOverlay>
          {draggedTask && (
            <div aria-hidden {...{ inert: "" }} className="pointer-events-none">
              <TaskCard
                task={draggedTask}
                facts={facts.get(draggedTask.id)!}
                selected={draggedTask.id === openedId}
                dragging={false}
              />
            </div>
          )}
        </DragOverlay>
      </DndContext>
    </div>
  );
}

function focusHandle(id: string) {
  focusWhenShown(() =>
    document.querySelector<HTMLElement>(
      `[data-task-id="${window.CSS.escape(id)}"] button[title="Drag to move"]`,
    ),
  );
}

function BoardColumn({
  column,
  facts,
  openedId,
  dragged,
  receiving,
}: {
  column: BoardColumnData;
  facts: TaskFactsLookup;
  openedId: string | null;
  dragged: string | null;
  receiving: boolean;
}) {
  const id = columnId(column.status);
  const { setNodeRef } = useDroppable({ id, data: { column: id } });
  const isDone = column.ordering === "doneDate";
  // "To do" and "Doing" show every card; "Done" its latest few until asked for all.
  const [showAll, setShowAll] = useState(!isDone);
  const focusFrom = useRef<number | null>(null);
  const titles = useRef(new Map<string, HTMLButtonElement | null>()).current;
  const total = column.tasks.length;
  const openedIndex = openedId === null ? -1 : column.tasks.findIndex((t) => t.id === openedId);
  const shown = visibleCount(total, showAll, openedIndex);
  const cards = useMemo(() => column.tasks.slice(0, shown), [column.tasks, shown]);
  const items = useMemo(() => cards.map((t) => t.id), [cards]);
  const more = total - shown;
  const draggedIndex = dragged === null ? -1 : items.indexOf(dragged);
  const { listRef, virtualizer } = useVirtualRows({
    count: cards.length,
    keys: items,
    keepIndex: draggedIndex,
    estimate: cardHeight,
    gap: 8,
  });
  const margin = virtualizer.options.scrollMargin;

  useEffect(() => {
    if (focusFrom.current === null) return;
    const first = column.tasks[focusFrom.current];
    focusFrom.current = null;
    if (first) titles.get(first.id)?.focus();
  });

  return (
    <section aria-label={column.label} className="flex min-w-0 flex-col gap-2">
      <h3 className="flex items-center gap-2 text-xs font-medium text-neutral-300">
        <span
          aria-hidden
          className={joinClasses("h-2 w-2 rounded-full", statusToneStyles[column.tone].dot)}
        />
        {column.label}
        <span className="text-neutral-500">{total}</span>
      </h3>
      <div
        ref={setNodeRef}
        data-column={column.status}
        className={joinClasses(
          "flex min-h-24 flex-col gap-2 overflow-y-auto rounded-xl p-1",
          receiving && "bg-neutral-800/40",
        )}
      >
        <SortableContext
          id={id}
          items={items}
          strategy={isDone ? noReordering : verticalListSortingStrategy}
        >
          <div
            ref={listRef}
            className="relative shrink-0"
            style={{ height: virtualizer.getTotalSize() }}
          >
            {virtualizer.getVirtualItems().map((row) => {
              const task = cards[row.index];
              return (
                <SortableCard
                  key={task.id}
                  task={task}
                  facts={facts.get(task.id)!}
                  column={id}
                  selected={task.id === openedId}
                  dragging={task.id === dragged}
                  titles={titles}
                  index={row.index}
                  top={row.start - margin}
                  measure={virtualizer.measureElement}
                />
              );
            })}
          </div>
        </SortableContext>
        {more > 0 && (
          <button
            type="button"
            onClick={() => {
              focusFrom.current = shown;
              setShowAll(true);
            }}
            className="px-2 py-1 text-left text-xs text-neutral-400 hover:text-neutral-200"
          >
            Show {more} more
          </button>
        )}
      </div>
    </section>
  );
}

type TitleRefs = Map<string, HTMLButtonElement | null>;

// The sortable wrapper follows every move of a drag; the card inside it is drawn again only when
// what it shows changes.
function SortableCard({
  task,
  facts,
  column,
  selected,
  dragging,
  titles,
  index,
  top,
  measure,
}: {
  task: TaskModel;
  facts: TaskFacts;
  column: string;
  selected: boolean;
  dragging: boolean;
  titles: TitleRefs;
  index: number;
  top: number;
  measure: (el: Element | null) => void;
}) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition } =
    useSortable({ id: task.id, data: { column } });
  const ref = useCallback(
    (el: HTMLDivElement | null) => {
      setNodeRef(el);
      measure(el);
    },
    [setNodeRef, measure],
  );
  return (
    <div
      ref={ref}
      data-index={index}
      style={{
        position: "absolute",
        top,
        left: 0,
        right: 0,
        transform: CSS.Transform.toString(transform),
        transition,
      }}
      data-task-id={task.id}
    >
      <HandledCard
        task={task}
        facts={facts}
        selected={selected}
        dragging={dragging}
        titles={titles}
        handleProps={{ ...attributes, ...listeners }}
        handleRef={setActivatorNodeRef}
      />
    </div>
  );
}

const HandledCard = memo(
  function HandledCard({
    task,
    facts,
    selected,
    dragging,
    titles,
    handleProps,
    handleRef,
  }: {
    task: TaskModel;
    facts: TaskFacts;
    selected: boolean;
    dragging: boolean;
    titles: TitleRefs;
    handleProps: HTMLAttributes<HTMLButtonElement>;
    handleRef: (el: HTMLElement | null) => void;
  }) {
    const handle = (
      <button
        type="button"
        ref={handleRef}
        aria-label={`Move ${task.title}`}
        title="Drag to move"
        className="cursor-grab touch-none text-neutral-600 opacity-0 focus:opacity-100 group-hover/card:opacity-100"
        {...handleProps}
      >
        <GripVertical aria-hidden className="h-3.5 w-3.5" />
      </button>
    );
    return (
      <TaskCard
        task={task}
        facts={facts}
        selected={selected}
        dragging={dragging}
        handle={handle}
        titleRef={(el) => {
          titles.set(task.id, el);
        }}
      />
    );
  },
  (a, b) =>
    a.task === b.task &&
    sameFacts(a.facts, b.facts) &&
    a.selected === b.selected &&
    a.dragging === b.dragging &&
    a.titles === b.titles &&
    a.handleRef === b.handleRef &&
    sameEntries(a.handleProps, b.handleProps),
);

export function TaskCard({
  task,
  facts,
  selected,
  dragging,
  handle,
  titleRef,
}: {
  task: TaskModel;
  facts: TaskFacts;
  selected: boolean;
  dragging: boolean;
  handle?: ReactNode;
  titleRef?: (el: HTMLButtonElement | null) => void;
}) {
  const openTask = useNavigation((s) => s.openTask);
  const done = task.doneAt !== null;
  return (
    <div
      onClick={(event) => {
        if ((event.target as Element).closest("button")) return;
        openTask(task.id);
      }}
      className={joinClasses(
        "group/card group/row flex cursor-pointer flex-col gap-1.5 rounded-lg border p-2.5",
        selected
          ? "border-neutral-600 bg-neutral-800"
          : "border-neutral-800 bg-raised hover:border-neutral-700",
        dragging && "opacity-40",
      )}
    >
      {facts.customLabel !== undefined && (
        <span className="self-start truncate rounded bg-neutral-800 px-1.5 py-0.5 text-2xs text-neutral-300">
          {facts.customLabel}
        </span>
      )}
      <div className="flex min-w-0 items-center gap-2">
        <StatusCircleButton task={task} tone={facts.tone} />
        <button
          ref={titleRef}
          type="button"
          title={task.title}
          {...{ [OPENS_TASK_ATTRIBUTE]: "" }}
          onClick={() => openTask(task.id)}
          className={joinClasses(
            "min-w-0 flex-1 break-words text-left text-sm",
            done ? "text-neutral-500 line-through" : "text-neutral-100",
          )}
        >
          {task.title}
        </button>
        {handle}
        <DeleteTaskButton task={task} />
      </div>
      {(facts.project ||
        facts.checklist ||
        facts.due ||
        facts.blocked ||
        task.priority === "urgent" ||
        task.priority === "high") && (
        <div className="flex min-w-0 items-center gap-2">
          {facts.project && <ProjectLabel project={facts.project} />}
          <TaskMetaChips task={task} facts={facts} />
        </div>
      )}
    </div>
  );
}
