import { useCallback, useMemo, useRef, useState, type ReactNode } from "react";
import * as ContextMenu from "@radix-ui/react-context-menu";
import * as Popover from "@radix-ui/react-popover";
import { AnimatePresence, LazyMotion, domAnimation, m } from "framer-motion";
import { ChevronRight, FileText, Pencil, Plus, Trash2 } from "lucide-react";
import { wikiPageDisplayName } from "../frame/main/displayNames";
import { joinClasses } from "../frame/shared/classes";
import { useDrawnStretch } from "../frame/shared/drawnStretch";
import { pagesByParent, type WikiPage } from "./model";
import { PageTitleInput, rowIndent } from "./PageTitleInput";
import { useCreateWikiPage, useDeleteWikiPage, useRenameWikiPage } from "./queries";
import { focusAfterRemoval } from "../frame/shared/focusAfterRemoval";
import { useTitleRegain } from "../frame/shared/titleFocus";

export interface TreeHost {
  currentPageId: string | null;
  onPick: (id: string) => void;
  addingRoot: boolean;
  onAddingRootEnd: () => void;
}

const CHILDREN_MOTION = { duration: 0.15, ease: "easeInOut" } as const;

// A project may hold thousands of pages: the tree draws only the rows near the column's visible
// part (and the ancestors of those, which hold them), with the rows above and below each drawn
// stretch of a level standing in as one empty item of their height. Tab and the arrow keys reach
// every row all the same: a row that takes the focus is scrolled into view, which draws the rows
// around it, and the drawn stretch reaches well past the view on both sides.
const ROW_HEIGHT = 32;
const OVERSCAN = 20;
// The drawn stretch moves in steps of this many rows, so a scroll draws again once per step.
const STEP = 10;

interface Shape {
  /** The pages under each parent (null: the top level), in tree order. */
  children: ReadonlyMap<string | null, readonly WikiPage[]>;
  /** The rows a page takes in the tree: its own and those of its shown descendants. */
  rows: ReadonlyMap<string, number>;
  /** Each shown page's row, counted from the top of the tree. */
  index: ReadonlyMap<string, number>;
  total: number;
}

function shapeOf(
  children: ReadonlyMap<string | null, readonly WikiPage[]>,
  collapsed: ReadonlySet<string>,
): Shape {
  const rows = new Map<string, number>();
  const index = new Map<string, number>();
  let next = 0;
  // Depth first without recursion: a deep chain of pages must not overflow the stack. A page on
  // a loop of parents is nobody's descendant from the top, so the walk ends.
  const stack: { page: WikiPage; exit: boolean }[] = [];
  const top = children.get(null) ?? [];
  for (let i = top.length - 1; i >= 0; i--) stack.push({ page: top[i], exit: false });
  while (stack.length > 0) {
    const { page, exit } = stack.pop()!;
    if (exit) {
      rows.set(page.id, next - index.get(page.id)!);
      continue;
    }
    if (index.has(page.id)) continue;
    index.set(page.id, next);
    next += 1;
    stack.push({ page, exit: true });
    if (collapsed.has(page.id)) continue;
    const below = children.get(page.id) ?? [];
    for (let i = below.length - 1; i >= 0; i--) stack.push({ page: below[i], exit: false });
  }
  return { children, rows, index, total: next };
}

/** What a level needs to draw its rows: the tree's shape, the stretch drawn and the row state. */
interface TreeView {
  shape: Shape;
  /** Rows from `start` up to `end` are drawn, and the row of the page holding the focus. */
  start: number;
  end: number;
  held: number | null;
  collapsed: ReadonlySet<string>;
  toggle: (id: string) => void;
  projectId: string;
  host: TreeHost;
}

/** The ids of the pages below `id` in the tree. */
function descendantsOf(children: ReadonlyMap<string | null, readonly WikiPage[]>, id: string) {
  const found = new Set<string>();
  const stack = [id];
  while (stack.length > 0) {
    for (const child of children.get(stack.pop()!) ?? []) {
      if (found.has(child.id)) continue;
      found.add(child.id);
      stack.push(child.id);
    }
  }
  return found;
}

export function WikiPageTree({
  projectId,
  pages,
  host,
}: {
  projectId: string;
  pages: readonly WikiPage[];
  host: TreeHost;
}) {
  const create = useCreateWikiPage(projectId);
  const list = useRef<HTMLUListElement>(null);
  // Whether each row is expanded is kept here, not in the row, so that it lasts while the row is
  // scrolled out of the drawn stretch; a collapsed page's rows come back fresh, expanded.
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set());
  const children = useMemo(() => pagesByParent(pages), [pages]);
  const shape = useMemo(() => shapeOf(children, collapsed), [children, collapsed]);
  const stretch = useDrawnStretch(list, OVERSCAN * ROW_HEIGHT, STEP * ROW_HEIGHT);
  const start = Math.floor(stretch.top / ROW_HEIGHT);
  const end = Math.ceil(stretch.bottom / ROW_HEIGHT);
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const held = focusedId === null ? null : (shape.index.get(focusedId) ?? null);
  const toggle = useCallback(
    (id: string) =>
      setCollapsed((was) => {
        const next = new Set(was);
        if (next.delete(id)) return next;
        for (const below of descendantsOf(children, id)) next.delete(below);
        next.add(id);
        return next;
      }),
    [children],
  );
  const view: TreeView = { shape, start, end, held, collapsed, toggle, projectId, host };
  return (
    <ul
      ref={list}
      role="tree"
      aria-label="Pages"
      tabIndex={-1}
      className="flex flex-col"
      onFocus={(event) => {
        const row = (event.target as Element).closest("[data-tree-page]");
        setFocusedId(row?.getAttribute("data-tree-page") ?? null);
      }}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocusedId(null);
      }}
    >
      <TreeLevel view={view} parentId={null} first={0} depth={0} />
      {host.addingRoot && (
        <li>
          <PageTitleInput
            onConfirm={(title) => {
              create.mutate({ parentPageId: null, title });
              host.onAddingRootEnd();
            }}
            onCancel={host.onAddingRootEnd}
          />
        </li>
      )}
    </ul>
  );
}

/** The rows of one level that reach into the drawn stretch, and stand-ins for the others. */
function TreeLevel({
  view,
  parentId,
  first,
  depth,
}: {
  view: TreeView;
  parentId: string | null;
  first: number;
  depth: number;
}) {
  const { shape, start, end, held } = view;
  const items: ReactNode[] = [];
  let skipped = 0;
  const standIn = () => {
    if (skipped === 0) return;
    items.push(
      <li
        key={`gap-${items.length}`}
        role="none"
        aria-hidden
        style={{ height: skipped * ROW_HEIGHT }}
      />,
    );
    skipped = 0;
  };
  let at = first;
  for (const page of shape.children.get(parentId) ?? []) {
    const rows = shape.rows.get(page.id);
    if (rows === undefined || shape.index.get(page.id) !== at) continue;
    const drawn =
      (at < end && at + rows > start) || (held !== null && held >= at && held < at + rows);
    if (drawn) {
      standIn();
      items.push(<WikiPageTreeRow key={page.id} view={view} page={page} depth={depth} />);
    } else {
      skipped += rows;
    }
    at += rows;
  }
  standIn();
  return <>{items}</>;
}

type MenuAction = "rename" | "add" | "delete";

const ROW_BUTTON =
  "rounded p-1 text-neutral-500 hover:bg-neutral-700 hover:text-neutral-200 focus-visible:opacity-100";

function WikiPageTreeRow({ view, page, depth }: { view: TreeView; page: WikiPage; depth: number }) {
  const { projectId, host } = view;
  const expanded = !view.collapsed.has(page.id);
  const [renaming, setRenaming] = useState(false);
  const [addingChild, setAddingChild] = useState(false);
  const [confirmingDelete, setConfirmingDelete] = useState(false);
  const pendingAction = useRef<MenuAction | null>(null);
  // A rename ended by a key gives the focus back to the page's row, where the next key goes on.
  const titleButton = useTitleRegain<HTMLButtonElement>(renaming);
  const endRename = () => {
    // Still in the field: Enter or Escape ended it, not a click elsewhere.
    if (document.activeElement instanceof HTMLInputElement) titleButton.byKey();
    setRenaming(false);
  };
  const create = useCreateWikiPage(projectId);
  const rename = useRenameWikiPage();
  const remove = useDeleteWikiPage();

  const hasChildren = (view.shape.children.get(page.id)?.length ?? 0) > 0;
  const current = host.currentPageId === page.id;
  const title = wikiPageDisplayName(page);
  const start = (action: MenuAction) => {
    if (action === "rename") setRenaming(true);
    else if (action === "add") setAddingChild(true);
    else setConfirmingDelete(true);
  };

  const row = (
    <div
      data-wiki-page=""
      title={page.title}
      className={joinClasses(
        "group flex h-8 items-center gap-1 rounded-md pr-1 text-sm",
        current ? "bg-neutral-800 text-neutral-100" : "text-neutral-300 hover:bg-neutral-800/60",
      )}
      style={{ paddingLeft: rowIndent(depth) }}
    >
      {hasChildren ? (
        <button
          type="button"
          aria-label={`${expanded ? "Collapse" : "Expand"} ${title}`}
          aria-expanded={expanded}
          onClick={() => view.toggle(page.id)}
          className="flex h-4 w-4 shrink-0 items-center justify-center rounded text-neutral-500 hover:text-neutral-200"
        >
          <ChevronRight
            aria-hidden
            className={joinClasses(
              "h-3.5 w-3.5 transition-transform duration-150",
              expanded && "rotate-90",
            )}
          />
        </button>
      ) : (
        <span aria-hidden className="h-4 w-4 shrink-0" />
      )}
      {renaming ? (
        <div className="min-w-0 flex-1">
          <PageTitleInput
            initialValue={page.title}
            onConfirm={(text) => {
              rename.mutate({ id: page.id, projectId, title: text });
              endRename();
            }}
            onCancel={endRename}
          />
        </div>
      ) : (
        <button
          ref={titleButton.ref}
          type="button"
          aria-current={current ? "page" : undefined}
          aria-keyshortcuts="F2"
          data-ring="inside"
          onClick={() => host.onPick(page.id)}
          onDoubleClick={() => setRenaming(true)}
          onKeyDown={(event) => {
            if (event.key !== "F2") return;
            event.preventDefault();
            setRenaming(true);
          }}
          className="flex min-w-0 flex-1 items-center gap-2 rounded py-1 text-left"
        >
          <FileText
            aria-hidden
            className={joinClasses("h-4 w-4 shrink-0", current ? "text-brand" : "text-neutral-500")}
          />
          <span className="truncate">{title}</span>
        </button>
      )}
      {!renaming && (
        <span className="flex shrink-0 items-center opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
          <button
            type="button"
            title="Add child page"
            aria-label={`Add a page under ${title}`}
            onClick={() => setAddingChild(true)}
            className={ROW_BUTTON}
          >
            <Plus aria-hidden className="h-3.5 w-3.5" />
          </button>
          <DeletePopover
            open={confirmingDelete}
            onOpenChange={setConfirmingDelete}
            title={title}
            hasChildren={hasChildren}
            onDelete={() => {
              setConfirmingDelete(false);
              const successors = rowSuccessors(titleButton.ref.current, page.id);
              // Not a callback of this row's own mutate: the row is gone by the time it lands.
              remove.mutateAsync({ id: page.id, projectId }).then(
                () => focusAfterRemoval(successors.removed, successors.candidates),
                () => {},
              );
            }}
          />
        </span>
      )}
    </div>
  );

  return (
    <li
      role="treeitem"
      aria-expanded={hasChildren ? expanded : undefined}
      aria-label={title}
      data-tree-page={page.id}
    >
      <ContextMenu.Root>
        <ContextMenu.Trigger asChild>{row}</ContextMenu.Trigger>
        <ContextMenu.Portal>
          <ContextMenu.Content
            className="z-50 min-w-40 rounded-md border border-neutral-700 bg-raised p-1 text-sm shadow-lg"
            onCloseAutoFocus={(event) => {
              // The chosen action's field or popover takes the focus, not the row.
              const action = pendingAction.current;
              pendingAction.current = null;
              if (action === null) return;
              event.preventDefault();
              start(action);
            }}
          >
            <MenuItem
              icon={<Pencil className="h-3.5 w-3.5" />}
              onSelect={() => (pendingAction.current = "rename")}
            >
              Rename
            </MenuItem>
            <MenuItem
              icon={<Plus className="h-3.5 w-3.5" />}
              onSelect={() => (pendingAction.current = "add")}
            >
              Add child page
            </MenuItem>
            <MenuItem
              danger
              icon={<Trash2 className="h-3.5 w-3.5" />}
              onSelect={() => (pendingAction.current = "delete")}
            >
              Delete
            </MenuItem>
          </ContextMenu.Content>
        </ContextMenu.Portal>
      </ContextMenu.Root>
      {addingChild && (
        <PageTitleInput
          placeholder="Child page title…"
          depth={depth + 1}
          onConfirm={(text) => {
            create.mutate({ parentPageId: page.id, title: text });
            setAddingChild(false);
          }}
          onCancel={() => setAddingChild(false)}
        />
      )}
      <LazyMotion features={domAnimation}>
        <AnimatePresence initial={false}>
          {hasChildren && expanded && (
            <m.ul
              role="group"
              key="children"
              className="overflow-hidden"
              initial={{ height: 0, opacity: 0 }}
              animate={{ height: "auto", opacity: 1 }}
              exit={{ height: 0, opacity: 0 }}
              transition={CHILDREN_MOTION}
            >
              <TreeLevel
                view={view}
                parentId={page.id}
                first={(view.shape.index.get(page.id) ?? 0) + 1}
                depth={depth + 1}
              />
            </m.ul>
          )}
        </AnimatePresence>
      </LazyMotion>
    </li>
  );
}

/**
 * Where the focus goes when a page leaves the tree: the row drawn next in its place (the pages
 * under it leave with it), else the row above, else the tree itself.
 */
function rowSuccessors(inRow: Element | null, id: string) {
  const tree = inRow?.closest<HTMLElement>('[role="tree"]') ?? null;
  const removed = tree?.querySelector(`[data-tree-page="${CSS.escape(id)}"]`) ?? null;
  const rows = [...(tree?.querySelectorAll("[data-tree-page]") ?? [])];
  const kept = rows.filter((row) => row === removed || !removed?.contains(row));
  const at = removed ? kept.indexOf(removed) : -1;
  // Rows are looked up again by page once the tree is drawn anew.
  const title = (row: Element | undefined) => {
    const page = row?.getAttribute("data-tree-page");
    if (!page || !tree) return null;
    return tree.querySelector<HTMLElement>(
      `[data-tree-page="${CSS.escape(page)}"] > div button[aria-keyshortcuts="F2"]`,
    );
  };
  return {
    removed,
    candidates: () => [
      at < 0 ? null : title(kept[at + 1]),
      at < 1 ? null : title(kept[at - 1]),
      tree,
    ],
  };
}

function MenuItem({
  icon,
  danger,
  onSelect,
  children,
}: {
  icon: ReactNode;
  danger?: boolean;
  onSelect: () => void;
  children: ReactNode;
}) {
  return (
    <ContextMenu.Item
      onSelect={onSelect}
      className={joinClasses(
        "flex cursor-default items-center gap-2 rounded px-2 py-1.5 outline-none data-[highlighted]:bg-neutral-800",
        danger ? "text-red-400" : "text-neutral-200",
      )}
    >
      {icon}
      {children}
    </ContextMenu.Item>
  );
}

function DeletePopover({
  open,
  onOpenChange,
  title,
  hasChildren,
  onDelete,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  hasChildren: boolean;
  onDelete: () => void;
}) {
  return (
    <Popover.Root open={open} onOpenChange={onOpenChange}>
      <Popover.Trigger asChild>
        <button
          type="button"
          title="Delete page"
          aria-label={`Delete ${title}`}
          className={ROW_BUTTON}
        >
          <Trash2 aria-hidden className="h-3.5 w-3.5" />
        </button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          side="right"
          align="start"
          sideOffset={6}
          collisionPadding={8}
          aria-label={`Delete ${title}?`}
          className="z-50 w-64 rounded-lg border border-neutral-700 bg-raised p-3 text-sm text-neutral-200 shadow-lg"
        >
          <p className="break-words">
            Delete <strong>&quot;{title}&quot;</strong>
            {hasChildren && " and all its children"}?
          </p>
          <div className="mt-3 flex justify-end gap-2">
            <button
              type="button"
              onClick={() => onOpenChange(false)}
              className="rounded-md px-2 py-1 text-xs text-neutral-300 hover:bg-neutral-800"
            >
              Cancel
            </button>
            <button
              type="button"
              onClick={onDelete}
              className="rounded-md bg-red-700 px-2 py-1 text-xs font-medium text-white hover:bg-red-600"
            >
              Delete
            </button>
          </div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
