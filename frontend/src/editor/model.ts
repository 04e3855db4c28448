// The node trees of written content as the screens hold them, and the pure edits of a cached tree.

import { replaceEqualDeep } from "@tanstack/react-query";

export type ContextType = "wiki" | "meeting" | "task" | "project" | "topic" | "standup";

export interface NodeModel {
  id: string;
  type: string;
  parentId: string | null;
  contextId: string;
  content: Record<string, unknown>;
  position: number;
  actorId: string | null;
  children: NodeModel[];
  createdAt: string;
  updatedAt: string;
}

export interface NodeDefinitionModel {
  type: string;
  label: string;
  icon: string;
  contextTypes: string[];
  allowedChildren: string[];
  defaultContent: Record<string, unknown>;
}

type Wire = Record<string, unknown>;

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const textOrNull = (value: unknown): string | null =>
  typeof value === "string" && value !== "" ? value : null;
const object = (value: unknown): Record<string, unknown> =>
  value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];

export function toNode(source: unknown): NodeModel {
  const wire = object(source) as Wire;
  const children = Array.isArray(wire.children) ? wire.children : [];
  return {
    id: text(wire.id),
    type: text(wire.type),
    parentId: textOrNull(wire.parentId),
    contextId: text(wire.contextId),
    content: object(wire.content),
    position: typeof wire.position === "number" ? wire.position : 0,
    actorId: textOrNull(wire.actorId),
    children: children.filter((c) => c !== null && typeof c === "object").map(toNode),
    createdAt: text(wire.createdAt),
    updatedAt: text(wire.updatedAt),
  };
}

export function toNodeDefinition(source: unknown): NodeDefinitionModel {
  const wire = object(source) as Wire;
  return {
    type: text(wire.type),
    label: text(wire.label),
    icon: text(wire.icon),
    contextTypes: texts(wire.contextTypes),
    allowedChildren: texts(wire.allowedChildren),
    defaultContent: object(wire.defaultContent),
  };
}

export interface BlockTypes {
  block: string;
  contentGroup: string;
}

/** The block and content-group types of every context that keeps blocks (topics keep none). */
export const contextBlockTypes: Readonly<Record<string, BlockTypes>> = {
  wiki: { block: "urn:qd:node:wiki-block", contentGroup: "urn:qd:node:wiki-content-group" },
  meeting: {
    block: "urn:qd:node:meeting-block",
    contentGroup: "urn:qd:node:meeting-content-group",
  },
  task: { block: "urn:qd:node:task-block", contentGroup: "urn:qd:node:task-content-group" },
  project: {
    block: "urn:qd:node:project-block",
    contentGroup: "urn:qd:node:project-content-group",
  },
  standup: {
    block: "urn:qd:node:standup-block",
    contentGroup: "urn:qd:node:standup-content-group",
  },
};

export const BLOCK_CONTEXTS = ["wiki", "meeting", "task", "project", "standup"] as const;

const blockTypeSet = new Set(Object.values(contextBlockTypes).map((t) => t.block));

export function isBlockType(type: string): boolean {
  return blockTypeSet.has(type);
}

const contentGroupTypeSet = new Set(Object.values(contextBlockTypes).map((t) => t.contentGroup));

export function isContentGroupType(type: string): boolean {
  return contentGroupTypeSet.has(type);
}

export type CalloutVariant = "warning" | "error" | "success";

export function calloutVariant(node: NodeModel): CalloutVariant | null {
  if (!isBlockType(node.type)) return null;
  const variant = node.content.variant;
  return variant === "warning" || variant === "error" || variant === "success" ? variant : null;
}

/** A copy ordered by position; equal positions keep the order the core gave them. */
export function byPosition(nodes: readonly NodeModel[]): NodeModel[] {
  return nodes
    .map((node, index) => ({ node, index }))
    .sort((a, b) => a.node.position - b.node.position || a.index - b.index)
    .map((entry) => entry.node);
}

/**
 * `next` with what it shares with `previous` kept as the same objects, matched by node id: a node
 * equal in all it holds to the one of its id before is that one, and a changed node keeps its
 * unchanged content and children. Matching by place instead would pair every block after a new
 * or deleted one with its neighbour, and every row below it would be drawn again.
 */
export function shareNodes(previous: unknown, next: NodeModel[]): NodeModel[] {
  if (!Array.isArray(previous)) return next;
  return shareLevel(previous as NodeModel[], next);
}

function shareLevel(previous: readonly NodeModel[], next: NodeModel[]): NodeModel[] {
  if (previous === next) return next;
  const byId = new Map(previous.map((node) => [node.id, node]));
  let same = previous.length === next.length;
  const shared = next.map((node, at) => {
    const kept = shareNode(byId.get(node.id), node);
    if (kept !== previous[at]) same = false;
    return kept;
  });
  return same ? (previous as NodeModel[]) : shared;
}

function shareNode(previous: NodeModel | undefined, next: NodeModel): NodeModel {
  if (previous === undefined || previous === next) return next;
  const children = shareLevel(previous.children, next.children);
  const content = replaceEqualDeep(previous.content, next.content);
  const shared = { ...next, children, content };
  if (previous.position === next.position && sameDrawnNode(previous, shared)) return previous;
  return children === next.children && content === next.content ? next : shared;
}

/** Applies `edit` to the node with the id, at any depth; the tree is copied only along the path. */
export function mapNode(
  tree: readonly NodeModel[],
  id: string,
  edit: (node: NodeModel) => NodeModel,
): NodeModel[] {
  let changed = false;
  const next = tree.map((node) => {
    if (node.id === id) {
      changed = true;
      return edit(node);
    }
    if (node.children.length === 0) return node;
    const children = mapNode(node.children, id, edit);
    if (children === node.children) return node;
    changed = true;
    return { ...node, children };
  });
  return changed ? next : (tree as NodeModel[]);
}

export function replaceContent(
  tree: readonly NodeModel[],
  id: string,
  content: Record<string, unknown>,
): NodeModel[] {
  return mapNode(tree, id, (node) => ({ ...node, content }));
}

export function removeNode(tree: readonly NodeModel[], id: string): NodeModel[] {
  let changed = false;
  const next: NodeModel[] = [];
  for (const node of tree) {
    if (node.id === id) {
      changed = true;
      continue;
    }
    const children = removeNode(node.children, id);
    if (children !== node.children) {
      changed = true;
      next.push({ ...node, children });
    } else {
      next.push(node);
    }
  }
  return changed ? next : (tree as NodeModel[]);
}

export function findNode(tree: readonly NodeModel[], id: string): NodeModel | undefined {
  const stack = [...tree];
  while (stack.length > 0) {
    const node = stack.pop()!;
    if (node.id === id) return node;
    stack.push(...node.children);
  }
  return undefined;
}

/** The id and the ids of everything below the node; just the id when the tree does not hold it. */
export function subtreeIds(tree: readonly NodeModel[], id: string): string[] {
  const root = findNode(tree, id);
  if (!root) return [id];
  const ids: string[] = [];
  const stack = [root];
  while (stack.length > 0) {
    const node = stack.pop()!;
    ids.push(node.id);
    stack.push(...node.children);
  }
  return ids;
}

/**
 * Appends a root (no parent) to the root list, anything else as the last child of its parent. A
 * node the tree already holds is left as it stands: a fetch that landed after the core made it
 * brought it in at least as fresh, and a second copy would show the node twice.
 */
export function appendNode(tree: readonly NodeModel[], node: NodeModel): NodeModel[] {
  if (findNode(tree, node.id) !== undefined) return tree as NodeModel[];
  if (node.parentId === null) return [...tree, node];
  return mapNode(tree, node.parentId, (parent) => ({
    ...parent,
    children: [...parent.children, node],
  }));
}

/**
 * Puts a root right after the root `afterId`, or last when there is none (or no `afterId` is
 * given), and moves the roots at or after its position one on, as the core does when it makes a
 * block after another. A root of its id that a fetch already brought in is replaced where it
 * stands, so the node is never shown twice (the fetch brought the moved positions too).
 */
export function insertRootAfter(
  tree: readonly NodeModel[],
  afterId: string | null,
  node: NodeModel,
): NodeModel[] {
  if (tree.some((n) => n.id === node.id)) return tree.map((n) => (n.id === node.id ? node : n));
  const index = afterId === null ? -1 : tree.findIndex((n) => n.id === afterId);
  if (index < 0) return [...tree, node];
  const moved = tree.map((n) =>
    n.position >= node.position && n.position < TOP_POSITION
      ? { ...n, position: n.position + 1 }
      : n,
  );
  return [...moved.slice(0, index + 1), node, ...moved.slice(index + 1)];
}

/**
 * Gives the root `id` the position a move among the roots gives it, as the core does: only its
 * position changes and it keeps its place in the list, so roots of equal positions keep the order
 * the core reads them in. Anything but a root is left as it stands.
 */
export function moveRoot(tree: readonly NodeModel[], id: string, position: number): NodeModel[] {
  const index = tree.findIndex((n) => n.id === id && n.parentId === null);
  if (index < 0) return tree as NodeModel[];
  const next = [...tree];
  next[index] = { ...tree[index], position };
  return next;
}

// The core's positions stop at the top of its integer range; a page that holds one there is read
// again after a block is made rather than guessed.
const TOP_POSITION = Number.MAX_SAFE_INTEGER;

/** Whether a block made after the root `afterId` can be put in here exactly as the core puts it. */
export function canInsertAfter(tree: readonly NodeModel[], afterId: string): boolean {
  return tree.some((n) => n.id === afterId) && tree.every((n) => Number.isSafeInteger(n.position));
}

/**
 * Whether a row drawn from `a` draws the same as one from `b`. The position only orders the row
 * among its siblings (their level sorts by it), so a block that moves on as one is made above it
 * is not drawn again.
 */
export function sameDrawnNode(a: NodeModel, b: NodeModel): boolean {
  return (
    a === b ||
    (a.id === b.id &&
      a.type === b.type &&
      a.parentId === b.parentId &&
      a.contextId === b.contextId &&
      a.content === b.content &&
      a.actorId === b.actorId &&
      a.children === b.children &&
      a.createdAt === b.createdAt &&
      a.updatedAt === b.updatedAt)
  );
}

/** Where a root dropped on `targetId` goes: just above a target that stood above it, else below. */
export function dropPosition(
  ordered: readonly NodeModel[],
  draggedId: string,
  targetId: string | null | undefined,
): number | null {
  if (!targetId || targetId === draggedId) return null;
  const from = ordered.findIndex((n) => n.id === draggedId);
  const to = ordered.findIndex((n) => n.id === targetId);
  if (from < 0 || to < 0) return null;
  const target = ordered[to];
  return to < from ? target.position - 1 : target.position + 1;
}

export interface RootMove {
  id: string;
  position: number;
}

/**
 * The moves that put the root `draggedId`, dropped on `targetId`, where `dropPosition` says. When
 * another root already holds that position, which of the two comes first would rest on the order
 * the core happens to keep its records in, and the block could land a place too far or too
 * short; the roots the drag passed over then take the positions that stretch held, in their new
 * order, so that each has one of its own. A stretch that holds equal positions itself, or shares
 * one with a root beside it, keeps the one move.
 */
export function dropMoves(
  ordered: readonly NodeModel[],
  draggedId: string,
  targetId: string | null | undefined,
): RootMove[] | null {
  const position = dropPosition(ordered, draggedId, targetId);
  if (position === null) return null;
  const single = [{ id: draggedId, position }];
  if (!ordered.some((n) => n.id !== draggedId && n.position === position)) return single;
  const from = ordered.findIndex((n) => n.id === draggedId);
  const to = ordered.findIndex((n) => n.id === targetId);
  const low = Math.min(from, to);
  const high = Math.max(from, to);
  const stretch = ordered.slice(low, high + 1);
  const positions = stretch.map((n) => n.position);
  const before = ordered[low - 1]?.position ?? -Infinity;
  const after = ordered[high + 1]?.position ?? Infinity;
  const distinct = positions.every((p, i) => (i === 0 ? p > before : p > positions[i - 1]));
  if (!distinct || positions[positions.length - 1] >= after) return single;
  const rest = stretch.filter((n) => n.id !== draggedId);
  const placed = from < to ? [...rest, ordered[from]] : [ordered[from], ...rest];
  return placed.flatMap((n, i) =>
    n.position === positions[i] ? [] : [{ id: n.id, position: positions[i] }],
  );
}
