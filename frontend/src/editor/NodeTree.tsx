import {
  createContext,
  memo,
  startTransition,
  useCallback,
  useContext,
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MutableRefObject,
  type ReactNode,
  type RefObject,
} from "react";
import {
  closestCenter,
  DndContext,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
  type DraggableAttributes,
  type DraggableSyntheticListeners,
} from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import {
  CircleAlert,
  CircleCheckBig,
  GripVertical,
  TriangleAlert,
  type LucideProps,
} from "lucide-react";
import type { ComponentType } from "react";
import { blockRegistry } from "./blockRegistry";
import { CLICK_UNIT, useSteadyClicks } from "../frame/shared/steadyClicks";
import { PointerDragSensor } from "../frame/shared/pointerDrag";
import { useOverlayClaim } from "../frame/main/overlayCounter";
import { startEdgeScroll } from "../frame/shared/edgeScroll";
import { slashForms } from "./slash/sources";
import { BlockBoundary } from "./BlockBoundary";
import { BlockMover, stepMoves, type MoveBlock } from "./blockMove";
import { DragReach, DragReachContext, useInDragReach } from "./dragReach";
import type { BlockProps } from "./blockProps";
import {
  byPosition,
  calloutVariant,
  dropMoves,
  isBlockType,
  isContentGroupType,
  sameDrawnNode,
  type CalloutVariant,
  type NodeDefinitionModel,
  type NodeModel,
} from "./model";
import { NodeContextMenu } from "./NodeContextMenu";
import { useMoveRoots } from "./queries";
import { TreeChangesProvider, useTreeChanges } from "./treeChanges";
import "./richtext/editor.css";

export interface NodeTreeProps {
  nodes: readonly NodeModel[];
  projectId: string | null;
  contextId: string;
  contextType: string;
  definitions: readonly NodeDefinitionModel[];
  depth?: number;
  flat?: boolean;
}

/** One level of a context's node tree; the top level can be reordered by dragging. */
export function NodeTree(props: NodeTreeProps) {
  const { nodes, projectId, contextId, contextType, definitions, depth = 0, flat = false } = props;
  const ordered = useMemo(() => byPosition(nodes), [nodes]);
  const list = useRef<HTMLDivElement>(null);
  const drawn = useDrawnCount(depth === 0 ? ordered.length : 0, list);
  const latest = useRef(ordered);
  latest.current = ordered;
  if (ordered.length === 0) return null;
  const rows = drawn < ordered.length ? ordered.slice(0, drawn) : ordered;
  const shared = { projectId, contextId, contextType, definitions, depth, flat };
  if (depth > 0) return <Level rows={rows} {...shared} />;
  return (
    <TreeChangesProvider contextId={contextId} contextType={contextType}>
      <TopLevelDrag rows={rows} ordered={latest} list={list} {...shared} />
    </TreeChangesProvider>
  );
}

type LevelProps = Omit<ItemProps, "node">;

function Level({ rows, ...shared }: LevelProps & { rows: readonly NodeModel[] }) {
  const indented = !shared.flat && shared.depth > 0;
  return (
    <div
      data-node-level={shared.depth}
      className={`flex flex-col gap-[2px] ${indented ? "ml-5 border-l border-neutral-800 pl-3" : ""}`}
    >
      {rows.map((node) => (
        <NodeItem key={node.id} node={node} {...shared} />
      ))}
    </div>
  );
}

// A long page shows at once the blocks that fill the window, and draws the rest after them, a
// batch at a time, in the background: the page can be read and typed in while they come. Every
// block drawn before the first frame costs that frame its drawing, and the window holds about
// this many blocks of one or two lines.
const FIRST_DRAWN = 20;
const DRAWN_BATCH = 120;

// Nested levels (a total of 0) and short pages are drawn whole from the start.
function useDrawnCount(total: number, list: RefObject<HTMLElement>): number {
  const [drawn, setDrawn] = useState(() => (total <= FIRST_DRAWN ? Infinity : FIRST_DRAWN));
  const all = drawn === Infinity;
  useLayoutEffect(() => {
    if (all) return;
    // Blocks that end above the window's bottom leave the view part empty: more are drawn before
    // the frame is shown. A list not laid out (hidden, or no layout at all) waits for the batches.
    const box = list.current?.getBoundingClientRect();
    if (box && box.height > 0 && box.bottom < window.innerHeight)
      setDrawn((at) => (at + FIRST_DRAWN >= total ? Infinity : at + FIRST_DRAWN));
  }, [all, drawn, total, list]);
  useEffect(() => {
    if (all) return;
    startTransition(() =>
      setDrawn((at) => (at + DRAWN_BATCH >= total ? Infinity : at + DRAWN_BATCH)),
    );
  }, [all, drawn, total]);
  return drawn;
}

const idsOf = (nodes: readonly NodeModel[]) => nodes.map((n) => n.id);
const sameIds = (ids: readonly string[], nodes: readonly NodeModel[]) =>
  ids.length === nodes.length && nodes.every((n, i) => n.id === ids[i]);

// The rows come as they are: the drag context drawn again with them leaves the sortable state
// of the rows as it was (only a drag changes it), while a context carrying them would have every
// change of the tree look through the whole page's drawing for its readers.
const TopLevelDrag = memo(function TopLevelDrag({
  rows,
  ordered,
  list,
  ...level
}: LevelProps & {
  rows: readonly NodeModel[];
  /** The level's blocks in order as they are now, read when a drag starts and ends. */
  ordered: { readonly current: readonly NodeModel[] };
  /** The element holding the level's rows. */
  list: RefObject<HTMLDivElement>;
}) {
  // The sortable list's order is taken as a drag starts, not at every change of the blocks: a
  // new order draws every row's sortable state again, which a long page feels at every new,
  // deleted or moved block, and between drags nothing reads it. The drag's start draws them all
  // anyway, and the new order goes with it.
  const [items, setItems] = useState(() => idsOf(ordered.current));
  const [reach] = useState(() => new DragReach());
  useEffect(() => () => reach.dispose(), [reach]);
  // The drag library's instructions, named by the rows out of reach that draw their handle alone.
  const describedBy = `block-drag-${useId()}`;
  const { contextId, contextType } = level;
  const move = useMoveRoots(contextId, contextType);
  const sensors = useSensors(useSensor(PointerDragSensor, { distance: 8 }));
  const stopScrolling = useRef<() => void>(() => {});
  useEffect(() => () => stopScrolling.current(), []);
  // A deleted block lets the next one slide under a resting pointer: a second quick click must not
  // delete that one too.
  const clicks = useSteadyClicks();

  const onDragStart = (event: DragStartEvent) => {
    reach.begin();
    if (!sameIds(items, ordered.current)) setItems(idsOf(ordered.current));
    stopScrolling.current();
    stopScrolling.current = startEdgeScroll(list.current, event.activatorEvent);
  };
  const onDragEnd = (event: DragEndEvent) => {
    reach.end();
    stopScrolling.current();
    const id = String(event.active.id);
    const moves = dropMoves(ordered.current, id, event.over ? String(event.over.id) : null);
    if (moves !== null && moves.length > 0) move.mutate(moves);
  };

  // One mover for the page's whole life: the blocks read it from their keys without being drawn
  // again when the tree changes.
  const moveNode = useRef(move.mutateAsync);
  moveNode.current = move.mutateAsync;
  const announce = useRef<(text: string) => void>(() => {});
  const moveBlock = useCallback<MoveBlock>(
    (id, step) => {
      const blocks = ordered.current;
      const moves = stepMoves(blocks, id, step);
      if (!moves) return null;
      const place = blocks.findIndex((n) => n.id === id) + step + 1;
      announce.current(`Block moved to place ${place} of ${blocks.length}`);
      return moveNode.current(moves).then(
        () => undefined,
        () => undefined,
      );
    },
    [ordered],
  );

  return (
    <DndContext
      id={describedBy}
      sensors={sensors}
      collisionDetection={closestCenter}
      // dnd-kit scrolls by fractions of a pixel, which the web view draws off the real scroll.
      autoScroll={false}
      onDragStart={onDragStart}
      onDragEnd={onDragEnd}
      onDragCancel={() => {
        reach.end();
        stopScrolling.current();
      }}
      accessibility={{ screenReaderInstructions: { draggable: MOVE_INSTRUCTIONS } }}
    >
      <SortableContext items={items} strategy={verticalListSortingStrategy}>
        <BlockMover.Provider value={moveBlock}>
          <DragReachContext.Provider value={reach}>
            <DragDescription.Provider value={describedBy}>
              <div ref={list} {...clicks}>
                <Level rows={rows} {...level} />
              </div>
            </DragDescription.Provider>
          </DragReachContext.Provider>
        </BlockMover.Provider>
      </SortableContext>
      <MoveNote announce={announce} />
    </DndContext>
  );
});

const MOVE_INSTRUCTIONS =
  "Drag with the mouse, or press Alt+Shift+Arrow Up or Arrow Down in the block's text to move it.";

/** Tells a screen reader where a block moved by the keyboard now stands. */
function MoveNote({ announce }: { announce: MutableRefObject<(text: string) => void> }) {
  const [text, setText] = useState("");
  useEffect(() => {
    // The same words again are still a change, so that a second move is told too.
    announce.current = (next) => setText((shown) => (shown === next ? `${next}\u00a0` : next));
  }, [announce]);
  return (
    <div role="status" className="sr-only">
      {text}
    </div>
  );
}

interface ItemProps {
  node: NodeModel;
  projectId: string | null;
  contextId: string;
  contextType: string;
  definitions: readonly NodeDefinitionModel[];
  depth: number;
  flat: boolean;
}

// A row is drawn again only when what it shows changed: typing in one block of a long page
// touches that block's row and no other.
function sameItem(a: ItemProps, b: ItemProps): boolean {
  return (
    sameDrawnNode(a.node, b.node) &&
    a.projectId === b.projectId &&
    a.contextId === b.contextId &&
    a.contextType === b.contextType &&
    a.definitions === b.definitions &&
    a.depth === b.depth &&
    a.flat === b.flat
  );
}

const NodeItem = memo(function NodeItem(props: ItemProps) {
  if (props.depth === 0) return <TopRow {...props} />;
  return <NodeBody {...props} />;
}, sameItem);

/** The id of the drag context's instructions for the rows of its level. */
const DragDescription = createContext<string | undefined>(undefined);

function TopRow(props: ItemProps) {
  const row = useRef<HTMLDivElement>(null);
  // Only the rows a drag can reach are members of the sortable list (see DragReach); the others
  // draw the same handle, and take their part as they come near. The body stays as it is.
  const inReach = useInDragReach(row);
  const describedBy = useContext(DragDescription);
  const resting = useMemo(
    () => ({ ...RESTING_HANDLE, "aria-describedby": describedBy ?? "" }),
    [describedBy],
  );
  // The handle is for the mouse: the keyboard moves a block from its text, and Tab goes from one
  // block's text to the next.
  const label = isBlockType(props.node.type) ? "Drag to move the block" : "Drag to move";
  return (
    <div ref={row} {...{ [CLICK_UNIT]: `node:${props.node.id}` }} className="group/node relative">
      {inReach ? (
        <SortableHandle id={props.node.id} row={row} label={label} />
      ) : (
        <DragHandle attributes={resting} label={label} />
      )}
      <NodeBody {...props} />
    </div>
  );
}

// The attributes the drag library gives a sortable row's handle while no drag goes on.
const RESTING_HANDLE = {
  role: "button",
  tabIndex: -1,
  "aria-disabled": false,
  "aria-pressed": undefined,
  "aria-roledescription": "sortable",
};

/** The row's part in the sortable list: its handle, and its place and look while dragged. */
function SortableHandle({
  id,
  row,
  label,
}: {
  id: string;
  row: RefObject<HTMLDivElement | null>;
  label: string;
}) {
  const {
    attributes,
    listeners,
    setNodeRef,
    setActivatorNodeRef,
    transform,
    transition,
    isDragging,
  } = useSortable({ id, attributes: { tabIndex: -1 } });
  useLayoutEffect(() => {
    setNodeRef(row.current);
    return () => setNodeRef(null);
  }, [row, setNodeRef]);
  // Written on the row itself, which the body shares: drawing the row again would draw the body.
  const moved = CSS.Transform.toString(transform && { ...transform, x: 0 }) ?? "";
  useLayoutEffect(() => {
    const style = row.current?.style;
    if (!style) return;
    style.transform = moved;
    style.transition = transition ?? "";
    style.opacity = isDragging ? "0.4" : "";
    style.zIndex = isDragging ? "10" : "";
  }, [row, moved, transition, isDragging]);
  useLayoutEffect(() => {
    const element = row.current;
    return () => {
      if (element)
        for (const name of ["transform", "transition", "opacity", "z-index"])
          element.style.removeProperty(name);
    };
  }, [row]);
  return (
    <DragHandle
      setRef={setActivatorNodeRef}
      attributes={attributes}
      listeners={listeners}
      label={label}
    />
  );
}

// Its own memo: every step of a drag draws each sortable row's state again, and the handles of
// all but the dragged row stay as they were.
const DragHandle = memo(function DragHandle({
  setRef,
  attributes,
  listeners,
  label,
}: {
  setRef?: (element: HTMLElement | null) => void;
  attributes: DraggableAttributes;
  listeners?: DraggableSyntheticListeners;
  label: string;
}) {
  return (
    <button
      type="button"
      ref={setRef}
      title={label}
      aria-label={label}
      data-drag-handle=""
      data-ring="inside"
      className="absolute -left-6 flex h-4 w-5 cursor-grab touch-none items-center justify-center rounded text-neutral-600 opacity-0 hover:text-neutral-300 focus-visible:opacity-100 group-hover/node:opacity-100"
      {...attributes}
      {...listeners}
    >
      <GripVertical size={14} aria-hidden />
    </button>
  );
});

const CALLOUTS: Record<
  CalloutVariant,
  { box: string; icon: ComponentType<LucideProps>; tone: string }
> = {
  warning: { box: "border-amber-500 bg-amber-950/40", icon: TriangleAlert, tone: "text-amber-400" },
  error: { box: "border-red-500 bg-red-950/40", icon: CircleAlert, tone: "text-red-400" },
  success: {
    box: "border-emerald-500 bg-emerald-950/40",
    icon: CircleCheckBig,
    tone: "text-emerald-400",
  },
};

// The same elements with and without a variant: turning a block into a callout keeps its editor
// mounted, and with it the focus and the caret.
function Callout({ variant, children }: { variant: CalloutVariant | null; children: ReactNode }) {
  const look = variant === null ? null : CALLOUTS[variant];
  return (
    <div
      className={look ? `flex gap-2 rounded-md border-l-4 px-2 py-1.5 ${look.box}` : undefined}
      data-callout={variant ?? undefined}
    >
      {look && <look.icon size={16} className={`mt-1.5 shrink-0 ${look.tone}`} />}
      <div className={look ? "min-w-0 flex-1" : undefined}>{children}</div>
    </div>
  );
}

/** The reminder form under its node, over a layer that closes it on a click outside or Escape. */
function ReminderLayer({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  useOverlayClaim();
  useEffect(() => {
    const escape = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", escape);
    return () => window.removeEventListener("keydown", escape);
  }, [onClose]);
  return (
    <>
      <div className="fixed inset-0 z-30" onMouseDown={onClose} data-testid="reminder-layer" />
      <div className="absolute left-2 top-full z-40 mt-1">{children}</div>
    </>
  );
}

// Its own memo too: the row around it is drawn again as it comes within a drag's reach or leaves
// it, and the block inside need not be.
const NodeBody = memo(function NodeBody(props: ItemProps) {
  const { node, projectId, contextId, contextType, definitions, depth, flat } = props;
  const entry = blockRegistry.get(node.type) as ComponentType<BlockProps> | undefined;
  const definition = definitions.find((d) => d.type === node.type);
  const [isEditing, setEditing] = useState(false);
  const [reminderOpen, setReminderOpen] = useState(false);
  const ReminderForm = slashForms.get("reminder");
  const { update, create, remove, move } = useTreeChanges();

  const reminderBlocked = contextType === "task" && !projectId;
  const openReminder = () => {
    if (projectId && !reminderBlocked) setReminderOpen(true);
  };

  const variant = calloutVariant(node);
  const childLevel =
    node.children.length === 0 ? null : (
      <NodeTree
        nodes={node.children}
        projectId={projectId}
        contextId={contextId}
        contextType={contextType}
        definitions={definitions}
        depth={depth + 1}
        flat={variant !== null || flat || isBlockType(node.type)}
      />
    );

  if (!entry || !definition) {
    return (
      <div data-node-id={node.id}>
        <p className="px-2 py-1 text-xs text-red-400">Unknown node type: {node.type}</p>
        {childLevel}
      </div>
    );
  }

  const Block = entry;
  const childDefinitions = definitions.filter((d) => definition.allowedChildren.includes(d.type));
  // A content group stands for its block: deleting it from its menu takes the block too, as its
  // delete button does, rather than leaving an empty block behind.
  const deleteTarget = isContentGroupType(node.type) && node.parentId ? node.parentId : node.id;

  return (
    <div className="relative" data-node-id={node.id}>
      <NodeContextMenu
        childDefinitions={childDefinitions}
        reminderBlocked={reminderBlocked}
        onAdd={(type) => create({ type, parentId: node.id, position: -1 })}
        onSetReminder={openReminder}
        onDelete={() => remove({ id: deleteTarget })}
      >
        <div>
          <BlockBoundary node={node}>
            <Block
              node={node}
              projectId={projectId}
              contextType={contextType}
              definition={definition}
              isEditing={isEditing}
              depth={depth}
              onToggleEdit={() => setEditing((editing) => !editing)}
              onContentChange={(content) =>
                update({ id: node.id, content }).then(
                  () => true,
                  () => false,
                )
              }
              onAddChild={(type, position) =>
                create({ type, parentId: node.id, position: position ?? -1 })
              }
              onDelete={() => remove({ id: node.id })}
              onSetReminder={openReminder}
              onMove={(newParentId, position) => move({ id: node.id, newParentId, position })}
            />
          </BlockBoundary>
        </div>
      </NodeContextMenu>
      {reminderOpen && projectId && ReminderForm && (
        <ReminderLayer onClose={() => setReminderOpen(false)}>
          <ReminderForm
            projectId={projectId}
            nodeId={node.id}
            contextId={contextId}
            contextType={contextType}
            onClose={() => setReminderOpen(false)}
          />
        </ReminderLayer>
      )}
      {childLevel && <Callout variant={variant}>{childLevel}</Callout>}
    </div>
  );
}, sameItem);
