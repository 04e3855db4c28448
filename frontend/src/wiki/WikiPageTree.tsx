import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import * as ContextMenu from "@radix-ui/react-context-menu";
import * as Popover from "@radix-ui/react-popover";
import { AnimatePresence, LazyMotion, domAnimation, m } from "framer-motion";
import { ChevronRight, FileText, Pencil, Plus, Trash2 } from "lucide-react";
import { wikiPageDisplayName } from "../frame/main/displayNames";
import { joinClasses } from "../frame/shared/classes";
import { childPages, type WikiPage } from "./model";
import { PageTitleInput, rowIndent } from "./PageTitleInput";
import { useCreateWikiPage, useDeleteWikiPage, useRenameWikiPage } from "./queries";

export interface TreeHost {
  currentPageId: string | null;
  onPick: (id: string) => void;
  addingRoot: boolean;
  onAddingRootEnd: () => void;
}

const CHILDREN_MOTION = { duration: 0.15, ease: "easeInOut" } as const;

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
  return (
    <ul role="tree" aria-label="Pages" className="flex flex-col">
      {childPages(pages, null).map((page) => (
        <WikiPageTreeRow
          key={page.id}
          page={page}
          pages={pages}
          projectId={projectId}
          depth={0}
          host={host}
        />
      ))}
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

type MenuAction = "rename" | "add" | "delete";

const ROW_BUTTON =
  "rounded p-1 text-neutral-500 hover:bg-neutral-700 hover:text-neutral-200 focus-visible:opacity-100";

export function WikiPageTreeRow({
  page,
  pages,
  projectId,
  depth,
  host,
}: {
  page: WikiPage;
  pages: readonly WikiPage[];
  projectId: string;
  depth: number;
  host: TreeHost;
}) {
  const [expanded, setExpanded] = useState(true);
  const [renaming, setRenaming] = useState(false);
  const [addingChild, setAddingChild] = useState(false);
  const [confirmingDelete, setConfirmingDelete] = useState(false);
  const pendingAction = useRef<MenuAction | null>(null);
  // A rename ended by a key gives the focus back to the page's row, where the next key goes on.
  const titleButton = useRef<HTMLButtonElement>(null);
  const regainFocus = useRef(false);
  useLayoutEffect(() => {
    if (renaming || !regainFocus.current) return;
    regainFocus.current = false;
    titleButton.current?.focus();
  }, [renaming]);
  const endRename = () => {
    // Still in the field: Enter or Escape ended it, not a click elsewhere.
    regainFocus.current = document.activeElement instanceof HTMLInputElement;
    setRenaming(false);
  };
  const create = useCreateWikiPage(projectId);
  const rename = useRenameWikiPage();
  const remove = useDeleteWikiPage();

  const children = childPages(pages, page.id);
  const hasChildren = children.length > 0;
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
          onClick={() => setExpanded((open) => !open)}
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
          ref={titleButton}
          type="button"
          aria-current={current ? "page" : undefined}
          aria-keyshortcuts="F2"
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
              remove.mutate({ id: page.id, projectId });
            }}
          />
        </span>
      )}
    </div>
  );

  return (
    <li role="treeitem" aria-expanded={hasChildren ? expanded : undefined} aria-label={title}>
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
              {children.map((child) => (
                <WikiPageTreeRow
                  key={child.id}
                  page={child}
                  pages={pages}
                  projectId={projectId}
                  depth={depth + 1}
                  host={host}
                />
              ))}
            </m.ul>
          )}
        </AnimatePresence>
      </LazyMotion>
    </li>
  );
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
