import { useRef, useState } from "react";
import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import {
  SortableContext,
  sortableKeyboardCoordinates,
  useSortable,
  verticalListSortingStrategy,
} from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVertical, Plus, X } from "lucide-react";
import { errorText } from "../frame/data";
import { joinClasses } from "../frame/shared/classes";
import { PointerDragSensor } from "../frame/shared/pointerDrag";
import { checklistProgress, checklistDropIndex } from "./checklistModel";
import type { ChecklistEntry, TaskModel } from "./model";
import { useChecklistMutations } from "./queries";
import { InlineTextEdit } from "./InlineTextEdit";

type Mutations = ReturnType<typeof useChecklistMutations>;

function ChecklistItemRow({
  item,
  mutations,
  report,
}: {
  item: ChecklistEntry;
  mutations: Mutations;
  report: {
    clear: () => void;
    handlers: { onError: (error: unknown) => void };
  };
}) {
  const [editing, setEditing] = useState(false);
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition } =
    useSortable({ id: item.id });

  const commit = (text: string | null) => {
    setEditing(false);
    if (text === null) return;
    const trimmed = text.trim();
    report.clear();
    if (trimmed === "") mutations.remove.mutate({ itemId: item.id }, report.handlers);
    else if (trimmed !== item.text)
      mutations.rename.mutate({ itemId: item.id, text: trimmed }, report.handlers);
  };

  return (
    <li
      ref={setNodeRef}
      style={{ transform: CSS.Transform.toString(transform && { ...transform, x: 0 }), transition }}
      className="group/item flex min-h-8 items-center gap-2 rounded-md px-1 hover:bg-neutral-800/50"
    >
      <button
        type="button"
        ref={setActivatorNodeRef}
        aria-label={`Drag to reorder: ${item.text}`}
        title="Drag to reorder"
        className="cursor-grab touch-none text-neutral-600 opacity-0 focus:opacity-100 group-hover/item:opacity-100"
        {...attributes}
        {...listeners}
      >
        <GripVertical aria-hidden className="h-3.5 w-3.5" />
      </button>
      <input
        type="checkbox"
        aria-label={item.text}
        checked={item.done}
        onChange={(event) => {
          report.clear();
          mutations.setDone.mutate(
            { itemId: item.id, done: event.target.checked },
            report.handlers,
          );
        }}
        className="h-3.5 w-3.5 shrink-0 accent-brand"
      />
      {editing ? (
        <InlineTextEdit
          initial={item.text}
          label="Item text"
          onEnd={(text) => commit(text)}
          className="min-w-0 flex-1 rounded bg-neutral-800 px-1.5 py-0.5 text-sm text-neutral-100 focus:outline-none focus:ring-1 focus:ring-edge"
        />
      ) : (
        <button
          type="button"
          aria-label={`Edit: ${item.text}`}
          onClick={() => setEditing(true)}
          className={joinClasses(
            "min-w-0 flex-1 break-words text-left text-sm",
            item.done ? "text-neutral-500 line-through" : "text-neutral-200",
          )}
        >
          {item.text}
        </button>
      )}
      <button
        type="button"
        title="Delete item"
        aria-label={`Delete: ${item.text}`}
        onClick={() => {
          report.clear();
          mutations.remove.mutate({ itemId: item.id }, report.handlers);
        }}
        className="rounded p-1 text-neutral-500 opacity-0 hover:text-red-400 focus:opacity-100 group-hover/item:opacity-100"
      >
        <X aria-hidden className="h-3.5 w-3.5" />
      </button>
    </li>
  );
}

export function TaskChecklist({ task }: { task: TaskModel }) {
  const mutations = useChecklistMutations(task.id);
  const [opened, setOpened] = useState(false);
  const [text, setText] = useState("");
  const [message, setMessage] = useState<string | null>(null);
  const input = useRef<HTMLInputElement>(null);
  const sensors = useSensors(
    useSensor(PointerDragSensor, { distance: 4 }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const items = task.checklist;
  const progress = checklistProgress(items);
  const report = {
    clear: () => setMessage(null),
    handlers: { onError: (error: unknown) => setMessage(errorText(error)) },
  };

  if (items.length === 0 && !opened) {
    return (
      <button
        type="button"
        onClick={() => setOpened(true)}
        className="flex items-center gap-1 self-start text-sm text-neutral-400 hover:text-neutral-200"
      >
        <Plus aria-hidden className="h-4 w-4" /> Add checklist item
      </button>
    );
  }

  const add = () => {
    const trimmed = text.trim();
    if (trimmed === "") return;
    setMessage(null);
    setText("");
    mutations.add.mutate(trimmed, {
      onError: (error) => {
        setText(trimmed);
        setMessage(errorText(error));
      },
    });
    input.current?.focus();
  };

  const onDragEnd = (event: DragEndEvent) => {
    if (!event.over) return;
    const toIndex = checklistDropIndex(
      items.map((i) => i.id),
      String(event.active.id),
      String(event.over.id),
    );
    if (toIndex === null) return;
    setMessage(null);
    mutations.move.mutate({ itemId: String(event.active.id), toIndex }, report.handlers);
  };

  return (
    <section aria-label="Checklist" className="flex flex-col gap-2">
      {items.length > 0 && (
        <div className="flex flex-col gap-1.5">
          <div className="flex items-center justify-between text-xs">
            <span className="font-medium text-neutral-300">Checklist</span>
            <span className="text-neutral-500">
              {progress.done} of {progress.total}
            </span>
          </div>
          <div className="h-1 overflow-hidden rounded-full bg-neutral-800">
            <div
              data-testid="checklist-progress"
              className="h-full bg-brand"
              style={{ width: `${(progress.done / progress.total) * 100}%` }}
            />
          </div>
        </div>
      )}
      <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
        <SortableContext items={items.map((i) => i.id)} strategy={verticalListSortingStrategy}>
          <ul className="flex flex-col">
            {items.map((item) => (
              <ChecklistItemRow key={item.id} item={item} mutations={mutations} report={report} />
            ))}
          </ul>
        </SortableContext>
      </DndContext>
      <div className="flex items-center gap-2 px-1">
        <Plus aria-hidden className="h-3.5 w-3.5 shrink-0 text-neutral-500" />
        <input
          dir="auto"
          ref={input}
          autoFocus={items.length === 0}
          value={text}
          placeholder="Add item"
          aria-label="Add checklist item"
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== "Enter") return;
            event.preventDefault();
            add();
          }}
          className="min-w-0 flex-1 bg-transparent text-sm text-neutral-200 placeholder:text-neutral-500 focus:outline-none"
        />
      </div>
      {message !== null && (
        <p role="alert" className="text-xs text-red-400">
          {message}
        </p>
      )}
    </section>
  );
}
