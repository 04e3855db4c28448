import { useCallback, useEffect, useRef, useState, type Ref } from "react";
import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import {
  SortableContext,
  sortableKeyboardCoordinates,
  useSortable,
  verticalListSortingStrategy,
} from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVertical } from "lucide-react";
import { joinClasses } from "../frame/shared/classes";
import { PointerDragSensor } from "../frame/shared/pointerDrag";
import type { TaskModel } from "./model";
import { useMoveTask } from "./queries";
import { dragAnnouncements, DRAG_INSTRUCTIONS, startEdgeScroll } from "./dragging";
import { neighboursAfterMove } from "./sectionModel";
import type { TaskFacts } from "./taskMeta";
import { HANDLE_SLOT, TaskRow } from "./TaskRow";
import { useVirtualRows } from "./virtualRows";

export interface TaskListRowsProps {
  tasks: readonly TaskModel[];
  facts: ReadonlyMap<string, TaskFacts>;
  openedId: string | null;
  titleRef?: (id: string) => Ref<HTMLButtonElement> | undefined;
}

export interface SortableTaskListProps extends TaskListRowsProps {
  /** The ids of the whole list when only its first rows are drawn: a drop names its neighbours
   * there, so a row dropped last lands before the first row not yet drawn. */
  order?: readonly string[];
  /** Mount only the rows near the view of the scrolling pane (for lists of any length). */
  virtual?: boolean;
}

function SortableRow({
  task,
  facts,
  opened,
  titleRef,
  index,
  top,
  measure,
}: {
  task: TaskModel;
  facts: TaskFacts;
  opened: boolean;
  titleRef?: Ref<HTMLButtonElement>;
  index: number;
  top: number;
  measure: (el: Element | null) => void;
}) {
  const {
    attributes,
    listeners,
    setNodeRef,
    setActivatorNodeRef,
    transform,
    transition,
    isDragging,
  } = useSortable({
    id: task.id,
  });
  const ref = useCallback(
    (el: HTMLLIElement | null) => {
      setNodeRef(el);
      measure(el);
    },
    [setNodeRef, measure],
  );
  const handle = (
    <button
      type="button"
      ref={setActivatorNodeRef}
      aria-label={`Reorder ${task.title}`}
      title="Drag to reorder"
      className={joinClasses(
        HANDLE_SLOT,
        "cursor-grab touch-none text-neutral-600 opacity-0 focus:opacity-100 group-hover/row:opacity-100",
      )}
      {...attributes}
      {...listeners}
    >
      <GripVertical className="h-3.5 w-3.5" aria-hidden />
    </button>
  );
  // The dragged row lies on a surface of its own, so that the rows it passes never show through it.
  return (
    <li
      ref={ref}
      data-index={index}
      className={joinClasses(isDragging && "bg-raised shadow-lg ring-1 ring-neutral-700")}
      style={{
        ...(top >= 0 ? { position: "absolute", top, left: 0, right: 0 } : { position: "relative" }),
        // The list runs one way: the row follows the pointer up and down only.
        transform: CSS.Transform.toString(transform && { ...transform, x: 0 }),
        transition,
        zIndex: isDragging ? 10 : undefined,
      }}
    >
      <div style={{ opacity: isDragging ? 0.8 : undefined }}>
        <TaskRow task={task} facts={facts} opened={opened} handle={handle} titleRef={titleRef} />
      </div>
    </li>
  );
}

const noMeasure = () => {};

// The rows shown form one sortable list; a drop tells the core the dragged
// task's new neighbours among those rows.
export function SortableTaskList({
  tasks,
  facts,
  openedId,
  titleRef,
  order,
  virtual = false,
}: SortableTaskListProps) {
  const move = useMoveTask();
  const sensors = useSensors(
    useSensor(PointerDragSensor, { distance: 4 }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const ids = tasks.map((t) => t.id);
  const titles = new Map(tasks.map((t) => [t.id, t.title]));
  const list = useRef<HTMLUListElement | null>(null);
  const [dragged, setDragged] = useState<string | null>(null);
  // Only the rows near the view are mounted; the dragged one stays while it is away.
  const { listRef, virtualizer } = useVirtualRows({
    count: virtual ? tasks.length : 0,
    keyAt: (index) => ids[index],
    keepIndex: dragged === null ? -1 : ids.indexOf(dragged),
    estimate: 41,
    gap: 0,
  });
  const margin = virtualizer.options.scrollMargin;
  const rows = virtual
    ? virtualizer.getVirtualItems().map((row) => ({ index: row.index, top: row.start - margin }))
    : tasks.map((_, index) => ({ index, top: -1 }));
  const setList = useCallback(
    (el: HTMLUListElement | null) => {
      list.current = el;
      listRef(el);
    },
    [listRef],
  );
  const stopScrolling = useRef<() => void>(() => {});
  useEffect(() => () => stopScrolling.current(), []);
  const onDragStart = (event: DragStartEvent) => {
    setDragged(String(event.active.id));
    stopScrolling.current();
    stopScrolling.current = startEdgeScroll(list.current, event.activatorEvent);
  };
  const onDragEnd = (event: DragEndEvent) => {
    setDragged(null);
    stopScrolling.current();
    if (!event.over) return;
    const neighbours = neighboursAfterMove(
      order ?? ids,
      String(event.active.id),
      String(event.over.id),
    );
    if (neighbours) move.mutate({ id: String(event.active.id), ...neighbours });
  };
  return (
    <DndContext
      sensors={sensors}
      collisionDetection={closestCenter}
      autoScroll={false}
      accessibility={{
        announcements: dragAnnouncements((id) => titles.get(String(id))),
        screenReaderInstructions: { draggable: DRAG_INSTRUCTIONS },
      }}
      onDragStart={onDragStart}
      onDragEnd={onDragEnd}
      onDragCancel={() => {
        setDragged(null);
        stopScrolling.current();
      }}
    >
      <SortableContext items={ids} strategy={verticalListSortingStrategy}>
        <ul
          ref={setList}
          className="relative divide-y divide-neutral-800"
          style={virtual ? { height: virtualizer.getTotalSize() } : undefined}
        >
          {rows.map((row) => {
            const task = tasks[row.index];
            return (
              <SortableRow
                key={task.id}
                task={task}
                facts={facts.get(task.id)!}
                opened={task.id === openedId}
                titleRef={titleRef?.(task.id)}
                index={row.index}
                top={row.top}
                measure={virtual ? virtualizer.measureElement : noMeasure}
              />
            );
          })}
        </ul>
      </SortableContext>
    </DndContext>
  );
}

export function PlainTaskList({ tasks, facts, openedId, titleRef }: TaskListRowsProps) {
  return (
    <ul className="divide-y divide-neutral-800">
      {tasks.map((task) => (
        <li key={task.id}>
          <TaskRow
            task={task}
            facts={facts.get(task.id)!}
            opened={task.id === openedId}
            titleRef={titleRef?.(task.id)}
          />
        </li>
      ))}
    </ul>
  );
}
