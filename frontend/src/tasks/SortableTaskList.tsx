import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type Ref,
  memo,
  type HTMLAttributes,
  type MutableRefObject,
} from "react";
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
import type { TaskFacts, TaskFactsLookup } from "./taskMeta";
import { sameEntries, sameFacts } from "./sameProps";
import { HANDLE_SLOT, TaskRow, type TaskRowProps } from "./TaskRow";
import { useVirtualRows } from "./virtualRows";

export interface TaskListRowsProps {
  tasks: readonly TaskModel[];
  facts: TaskFactsLookup;
  openedId: string | null;
  titleRef?: (id: string) => Ref<HTMLButtonElement> | undefined;
  /** Mount only the rows near the view of the scrolling pane (for lists of any length). */
  virtual?: boolean;
  /** Filled with a function that scrolls the row of a task into view, mounting it first, and
   * then calls `shown` (which may focus it). */
  revealer?: MutableRefObject<Revealer | null>;
}

export type Revealer = (id: string, shown?: () => void) => void;

export interface SortableTaskListProps extends TaskListRowsProps {
  /** The ids of the whole list when only its first rows are drawn: a drop names its neighbours
   * there, so a row dropped last lands before the first row not yet drawn. */
  order?: readonly string[];
  /** Told of each drop that moves a row, before the move is sent. */
  onDropped?: () => void;
}

const noMeasure = () => {};

// The rows a list mounts: all of them, or with `virtual` those near the view and the one that must
// stay (`keepId`, the dragged row), each with its top in the list.
function useListRows(
  ids: readonly string[],
  virtual: boolean,
  keepId: string | null,
  revealer: TaskListRowsProps["revealer"],
) {
  const list = useRef<HTMLUListElement | null>(null);
  const { listRef, virtualizer } = useVirtualRows({
    count: virtual ? ids.length : 0,
    keys: ids,
    keepIndex: keepId === null ? -1 : ids.indexOf(keepId),
    estimate: rowHeight,
    gap: 0,
  });
  const margin = virtualizer.options.scrollMargin;
  const rows = virtual
    ? virtualizer.getVirtualItems().map((row) => ({ index: row.index, top: row.start - margin }))
    : ids.map((_, index) => ({ index, top: -1 }));
  const setList = useCallback(
    (el: HTMLUListElement | null) => {
      list.current = el;
      listRef(el);
    },
    [listRef],
  );
  // A row asked for is scrolled to once it is mounted; until then the list scrolls to where it
  // will be, as soon as it knows its pane.
  const pending = useRef<{ id: string; shown?: () => void } | null>(null);
  const revealPending = () => {
    if (pending.current === null) return;
    const { id, shown } = pending.current;
    const index = ids.indexOf(id);
    const row = index < 0 ? null : list.current?.querySelector(`:scope > [data-index="${index}"]`);
    if (index < 0 || row) pending.current = null;
    if (row) {
      row.scrollIntoView({ block: "nearest" });
      shown?.();
    } else if (index >= 0 && virtualizer.scrollElement)
      virtualizer.scrollToIndex(index, { align: "auto" });
  };
  const latest = useRef(revealPending);
  useLayoutEffect(() => {
    latest.current = revealPending;
    revealPending();
  });
  useLayoutEffect(() => {
    if (!revealer) return;
    revealer.current = (id, shown) => {
      pending.current = { id, shown };
      latest.current();
    };
    return () => {
      revealer.current = null;
    };
  }, [revealer]);
  return {
    list,
    setList,
    rows,
    height: virtual ? virtualizer.getTotalSize() : undefined,
    measure: virtual ? virtualizer.measureElement : noMeasure,
  };
}

// A row is 44 px high with a 1-px divider above it, the first row without one: a row's height
// never depends on which rows are mounted, so the list's places hold as it scrolls.
const rowHeight = (index: number) => (index === 0 ? 44 : 45);
const DIVIDER = "border-t border-neutral-800";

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
  // The dragged row lies on a surface of its own, so that the rows it passes never show through it.
  return (
    <li
      ref={ref}
      data-index={index}
      className={joinClasses(
        index > 0 && DIVIDER,
        isDragging && "bg-raised shadow-lg ring-1 ring-neutral-700",
      )}
      style={{
        ...(top >= 0 ? { position: "absolute", top, left: 0, right: 0 } : { position: "relative" }),
        // The list runs one way: the row follows the pointer up and down only.
        transform: CSS.Transform.toString(transform && { ...transform, x: 0 }),
        transition,
        zIndex: isDragging ? 10 : undefined,
      }}
    >
      <HandledRow
        task={task}
        facts={facts}
        opened={opened}
        titleRef={titleRef}
        dragging={isDragging}
        handleProps={{ ...attributes, ...listeners }}
        handleRef={setActivatorNodeRef}
      />
    </li>
  );
}

// The sortable wrapper follows every move of a drag and every scroll of a long list; the row
// inside it is drawn again only when what it shows changes.
const HandledRow = memo(
  function HandledRow({
    task,
    facts,
    opened,
    titleRef,
    dragging,
    handleProps,
    handleRef,
  }: {
    task: TaskModel;
    facts: TaskFacts;
    opened: boolean;
    titleRef?: Ref<HTMLButtonElement>;
    dragging: boolean;
    handleProps: HTMLAttributes<HTMLButtonElement>;
    handleRef: (el: HTMLElement | null) => void;
  }) {
    const handle = (
      <button
        type="button"
        ref={handleRef}
        aria-label={`Reorder ${task.title}`}
        title="Drag to reorder"
        className={joinClasses(
          HANDLE_SLOT,
          "cursor-grab touch-none text-neutral-600 opacity-0 focus:opacity-100 group-hover/row:opacity-100",
        )}
        {...handleProps}
      >
        <GripVertical className="h-3.5 w-3.5" aria-hidden />
      </button>
    );
    return (
      <div style={{ opacity: dragging ? 0.8 : undefined }}>
        <TaskRow task={task} facts={facts} opened={opened} handle={handle} titleRef={titleRef} />
      </div>
    );
  },
  (a, b) =>
    a.task === b.task &&
    sameFacts(a.facts, b.facts) &&
    a.opened === b.opened &&
    a.titleRef === b.titleRef &&
    a.dragging === b.dragging &&
    a.handleRef === b.handleRef &&
    sameEntries(a.handleProps, b.handleProps),
);

const PlainRow = memo(
  function PlainRow(props: TaskRowProps) {
    return <TaskRow {...props} />;
  },
  (a, b) =>
    a.task === b.task &&
    sameFacts(a.facts, b.facts) &&
    a.opened === b.opened &&
    a.titleRef === b.titleRef,
);

// The rows shown form one sortable list; a drop tells the core the dragged
// task's new neighbours among those rows.
export function SortableTaskList({
  tasks,
  facts,
  openedId,
  titleRef,
  order,
  virtual = false,
  revealer,
  onDropped,
}: SortableTaskListProps) {
  const move = useMoveTask();
  const sensors = useSensors(
    useSensor(PointerDragSensor, { distance: 4 }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const ids = useMemo(() => tasks.map((t) => t.id), [tasks]);
  const titles = useMemo(() => new Map(tasks.map((t) => [t.id, t.title])), [tasks]);
  const [dragged, setDragged] = useState<string | null>(null);
  // Only the rows near the view are mounted; the dragged one stays while it is away.
  const { list, setList, rows, height, measure } = useListRows(ids, virtual, dragged, revealer);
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
    if (!neighbours) return;
    onDropped?.();
    move.mutate({ id: String(event.active.id), ...neighbours });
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
          className="relative"
          style={height === undefined ? undefined : { height }}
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
                measure={measure}
              />
            );
          })}
        </ul>
      </SortableContext>
    </DndContext>
  );
}

export function PlainTaskList({
  tasks,
  facts,
  openedId,
  titleRef,
  virtual = false,
  revealer,
}: TaskListRowsProps) {
  const ids = useMemo(() => tasks.map((t) => t.id), [tasks]);
  const { setList, rows, height, measure } = useListRows(ids, virtual, null, revealer);
  return (
    <ul ref={setList} className="relative" style={height === undefined ? undefined : { height }}>
      {rows.map((row) => {
        const task = tasks[row.index];
        return (
          <li
            key={task.id}
            ref={measure}
            data-index={row.index}
            className={row.index > 0 ? DIVIDER : undefined}
            style={
              row.top >= 0 ? { position: "absolute", top: row.top, left: 0, right: 0 } : undefined
            }
          >
            <PlainRow
              task={task}
              facts={facts.get(task.id)!}
              opened={task.id === openedId}
              titleRef={titleRef?.(task.id)}
            />
          </li>
        );
      })}
    </ul>
  );
}
