// The board: a column per built-in status, where a dragged card is going and what a drop means.

import {
  closestCenter,
  pointerWithin,
  rectIntersection,
  type CollisionDetection,
  type DroppableContainer,
} from "@dnd-kit/core";
import {
  BUILTIN_STATUSES,
  builtinStatusLabels,
  builtinStatusOf,
  type BuiltinStatus,
  type TaskModel,
} from "./model";
import { neighboursAfterMove, sortByDoneAtLatestFirst } from "./sectionModel";

export interface BoardColumnData {
  status: BuiltinStatus;
  label: string;
  tone: BuiltinStatus;
  ordering: "manual" | "doneDate";
  tasks: TaskModel[];
}

export const columnId = (status: BuiltinStatus) => `column:${status}`;

export function boardColumns(tasks: readonly TaskModel[]): BoardColumnData[] {
  return BUILTIN_STATUSES.map((status) => {
    const held = tasks.filter((t) => builtinStatusOf(t) === status);
    return {
      status,
      label: builtinStatusLabels[status],
      tone: status,
      ordering: status === "done" ? "doneDate" : "manual",
      tasks: status === "done" ? sortByDoneAtLatestFirst(held) : held,
    };
  });
}

export type DropIntent =
  | { kind: "status"; status: BuiltinStatus }
  | { kind: "reorder"; afterId: string; beforeId: string };

function columnOf(columns: readonly BoardColumnData[], id: string): BoardColumnData | undefined {
  return columns.find((c) => columnId(c.status) === id || c.tasks.some((t) => t.id === id));
}

export function boardDropIntent(
  columns: readonly BoardColumnData[],
  draggedId: string,
  targetId: string | null,
): DropIntent | null {
  if (targetId === null) return null;
  const source = columnOf(columns, draggedId);
  const target = columnOf(columns, targetId);
  if (!source || !target) return null;
  if (source !== target) return { kind: "status", status: target.status };
  if (target.ordering === "doneDate") return null;
  const neighbours = neighboursAfterMove(
    target.tasks.map((t) => t.id),
    draggedId,
    targetId,
  );
  return neighbours ? { kind: "reorder", ...neighbours } : null;
}

const isColumn = (container: DroppableContainer) => String(container.id).startsWith("column:");

// The column under the pointer (or, without a pointer over one, the first the card overlaps);
// then, inside it, the card whose centre is closest to the dragged card's, or the column itself
// when it has none.
export const boardCollision: CollisionDetection = (args) => {
  const columns = args.droppableContainers.filter(isColumn);
  let hits = args.pointerCoordinates
    ? pointerWithin({ ...args, droppableContainers: columns })
    : [];
  if (hits.length === 0) hits = rectIntersection({ ...args, droppableContainers: columns });
  const column = hits[0];
  if (!column) return [];
  const cards = args.droppableContainers.filter(
    (c) => !isColumn(c) && c.data.current?.column === column.id,
  );
  if (cards.length === 0) return [column];
  const closest = closestCenter({ ...args, droppableContainers: cards });
  return closest.length > 0 ? [closest[0]] : [column];
};
