import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { createPortal } from "react-dom";
import { useQueryClient } from "@tanstack/react-query";
import {
  Bell,
  BookOpenText,
  Calendar,
  CalendarDays,
  CircleAlert,
  CircleCheckBig,
  FileText,
  ListChecks,
  MessageCircle,
  PanelsTopLeft,
  Paperclip,
  Plus,
  Search,
  SquareCheckBig,
  SquareCode,
  TriangleAlert,
  User,
  type LucideIcon,
} from "lucide-react";
import { filesService } from "../../frame/bridge";
import { mediumDate } from "../../frame/dates";
import {
  ALL_COMMANDS,
  TASK_WITHOUT_PROJECT,
  commandItems,
  countGridColumns,
  createLabels,
  highlightForSearch,
  listItems,
  navigateMenu,
  panelVariants,
  projectRequiredNotice,
  searchFieldKey,
  searchPlaceholders,
  type ListCommandId,
  type MenuItem,
  type MenuRecords,
  type PanelVariant,
  type SlashCommandId,
} from "./commands";
import { slashActions, slashLists, type MentionInsert } from "./sources";

export interface SlashContextEntry {
  type: string;
  id: string;
}

export interface SlashMenuProps {
  filter: string;
  projectId: string | null;
  context: readonly SlashContextEntry[];
  commands?: readonly SlashCommandId[];
  onMentionInsert(nodeName: string, attrs: Record<string, unknown>): void;
  onDeadlineCreate(): void;
  onReminderCreate(): void;
  onPanelVariant?(variant: PanelVariant): void;
  notice?: string | null;
  onCodeBlock(): void;
  onChecklist(): void;
  onClose(): void;
  /** The search field went away while it had the focus: the owner takes the focus back. */
  onSearchLeft?(): void;
}

export interface SlashMenuHandle {
  /** Moves the highlight for a key; false when the key is not the menu's. */
  navigate(key: string): boolean;
  confirmHighlighted(): void;
  collapse(): void;
  readonly expandedCommand: SlashCommandId | null;
}

const COMMAND_ICONS: Readonly<Record<SlashCommandId, LucideIcon>> = {
  meeting: Calendar,
  wiki: FileText,
  topic: MessageCircle,
  actor: User,
  task: SquareCheckBig,
  deadline: CalendarDays,
  reminder: Bell,
  file: Paperclip,
  markdown: BookOpenText,
  panel: PanelsTopLeft,
  code: SquareCode,
  checklist: ListChecks,
};

const VARIANT_LOOK: Readonly<Record<PanelVariant, { icon: LucideIcon; tone: string }>> = {
  warning: { icon: TriangleAlert, tone: "text-amber-400" },
  error: { icon: CircleAlert, tone: "text-red-400" },
  success: { icon: CircleCheckBig, tone: "text-emerald-400" },
};

const GRID_TEMPLATE = "repeat(3, minmax(0, 1fr))";

// Where each list command's records go in the menu's records.
const RECORD_LISTS: Readonly<Record<ListCommandId, keyof MenuRecords>> = {
  meeting: "meetings",
  actor: "actors",
  deadline: "deadlines",
  wiki: "wikiPages",
  task: "tasks",
  topic: "topics",
};

const LIST_COMMANDS = Object.keys(RECORD_LISTS) as ListCommandId[];

/** The records of the menu's project, each list without the records being edited. */
function useMenuRecords(projectId: string | null, context: readonly SlashContextEntry[]) {
  // The registry is closed before anything is drawn, so the same hooks run on every render.
  const lists = LIST_COMMANDS.map((command) => slashLists.get(command)?.useRecords(projectId));
  return useMemo((): MenuRecords => {
    const records = {} as Record<keyof MenuRecords, readonly { id: string }[]>;
    LIST_COMMANDS.forEach((command, index) => {
      const ids = new Set(context.filter((c) => c.type === command).map((c) => c.id));
      records[RECORD_LISTS[command]] = (lists[index] ?? []).filter((r) => !ids.has(r.id));
    });
    return records as unknown as MenuRecords;
    // The lists are the deps: one entry per list command, so their number never changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [context, projectId, ...lists]);
}

const itemKey = (item: MenuItem): string =>
  item.kind === "command"
    ? `command:${item.command.id}`
    : item.kind === "panel-variant"
      ? `variant:${item.variant}`
      : "record" in item
        ? `${item.kind}:${item.record.id}`
        : item.kind;

export const SlashMenu = forwardRef<SlashMenuHandle, SlashMenuProps>(
  function SlashMenu(props, ref) {
    const { filter, projectId, context, commands = ALL_COMMANDS, onPanelVariant } = props;
    const client = useQueryClient();
    const records = useMenuRecords(projectId, context);
    const [expanded, setExpanded] = useState<SlashCommandId | null>(null);
    const [search, setSearch] = useState("");
    const [highlighted, setHighlighted] = useState(0);
    const gridRef = useRef<HTMLDivElement>(null);

    const commandList = useMemo(
      () => commandItems(filter, commands, onPanelVariant !== undefined),
      [filter, commands, onPanelVariant],
    );
    const list = useMemo(
      () => (expanded ? listItems(expanded, search, records) : []),
      [expanded, search, records],
    );
    const items = useMemo(() => [...commandList, ...list], [commandList, list]);

    useEffect(() => setHighlighted(0), [filter, expanded]);

    const latest = useRef(props);
    latest.current = props;

    const insertCreated = useCallback(<T,>(make: () => Promise<T>, then: (record: T) => void) => {
      // A record that cannot be made leaves the text as it is; the menu is already closed.
      make().then(then, () => {});
    }, []);

    const choose = useCallback(
      (item: MenuItem) => {
        const p = latest.current;
        const project = p.projectId ?? "";
        if (item.kind === "command") {
          const id = item.command.id;
          if (item.command.kind !== "now") {
            setExpanded((current) => (current === id ? null : id));
            setSearch("");
            return;
          }
          p.onClose();
          if (id === "code") p.onCodeBlock();
          else if (id === "checklist") p.onChecklist();
          else if (id === "reminder") p.onReminderCreate();
          else if (id === "markdown") {
            filesService.pickMarkdownFile().then(
              (path) => {
                if (path) p.onMentionInsert("markdownFile", { path });
              },
              (error: unknown) => console.error("linking a markdown file failed", error),
            );
          } else {
            const action = slashActions.get(id);
            action?.(project).then(
              (inserted) => {
                if (inserted) p.onMentionInsert(inserted.node, inserted.attrs);
              },
              () => {},
            );
          }
          return;
        }
        p.onClose();
        if (item.kind === "panel-variant") {
          p.onPanelVariant?.(item.variant);
          return;
        }
        if (item.kind === "deadline-create") {
          p.onDeadlineCreate();
          return;
        }
        const [command, step] = item.kind.split("-") as [ListCommandId, "item" | "create"];
        const source = slashLists.get(command);
        if (!source) return;
        if ("record" in item) {
          const inserted = source.mention(item.record);
          p.onMentionInsert(inserted.node, inserted.attrs);
        } else if (step === "create" && source.create) {
          const create = source.create;
          insertCreated(
            () => create(client, project),
            (inserted: MentionInsert) => p.onMentionInsert(inserted.node, inserted.attrs),
          );
        }
      },
      [client, insertCreated],
    );

    const state = useRef({ items, highlighted, expanded, commandCount: commandList.length });
    state.current = { items, highlighted, expanded, commandCount: commandList.length };
    const searchFor = useCallback(
      (text: string) => {
        setSearch(text);
        const open = state.current.expanded;
        const next = open ? listItems(open, text, records) : [];
        setHighlighted(highlightForSearch(state.current.commandCount, next, text));
      },
      [records],
    );

    const navigate = useCallback((key: string): boolean => {
      const { items: all, highlighted: index, expanded: open, commandCount } = state.current;
      const template = gridRef.current ? getComputedStyle(gridRef.current).gridTemplateColumns : "";
      const next = navigateMenu(key, index, {
        commands: commandCount,
        list: all.length - commandCount,
        axis: open === "panel" ? "row" : "column",
        columns: countGridColumns(template),
      });
      if (next === null) return false;
      setHighlighted(next);
      return true;
    }, []);

    const confirmHighlighted = useCallback(() => {
      const { items: all, highlighted: index } = state.current;
      const item = all[Math.min(index, all.length - 1)];
      if (item) choose(item);
    }, [choose]);

    const collapse = useCallback(() => {
      setExpanded(null);
      setSearch("");
    }, []);

    useImperativeHandle(
      ref,
      () => ({
        navigate,
        confirmHighlighted,
        collapse,
        get expandedCommand() {
          return state.current.expanded;
        },
      }),
      [navigate, confirmHighlighted, collapse],
    );

    const searchLeft = useCallback(() => latest.current.onSearchLeft?.(), []);

    const searchKeys = (event: KeyboardEvent<HTMLInputElement>) => {
      const action = searchFieldKey(event.key, state.current.expanded !== null);
      if (action === null) return;
      event.preventDefault();
      // The editor's own key handler must not see the key a second time.
      event.stopPropagation();
      if (action === "navigate") navigate(event.key);
      else if (action === "confirm") confirmHighlighted();
      else if (action === "collapse") collapse();
      else latest.current.onClose();
    };

    return (
      <SlashMenuView
        filter={filter}
        notice={props.notice ?? null}
        commandItems={commandList}
        list={list}
        expanded={expanded}
        highlighted={highlighted}
        search={search}
        gridRef={gridRef}
        onSearch={searchFor}
        onSearchKey={searchKeys}
        onSearchLeft={searchLeft}
        onHighlight={setHighlighted}
        onChoose={choose}
        onClose={() => latest.current.onClose()}
      />
    );
  },
);

/** The menu in a task's text: without a project only what needs none, and a notice why. */
export const TaskSlashMenu = forwardRef<SlashMenuHandle, SlashMenuProps>(
  function TaskSlashMenu(props, ref) {
    const offered = props.commands ?? ALL_COMMANDS;
    const commands = useMemo(
      () => (props.projectId ? offered : offered.filter((c) => TASK_WITHOUT_PROJECT.includes(c))),
      [props.projectId, offered],
    );
    return (
      <SlashMenu
        ref={ref}
        {...props}
        commands={commands}
        notice={props.projectId ? props.notice : projectRequiredNotice(props.projectId, "mention")}
      />
    );
  },
);

interface ViewProps {
  filter: string;
  notice: string | null;
  commandItems: readonly MenuItem[];
  list: readonly MenuItem[];
  expanded: SlashCommandId | null;
  highlighted: number;
  search: string;
  gridRef: React.RefObject<HTMLDivElement>;
  onSearch(text: string): void;
  onSearchKey(event: KeyboardEvent<HTMLInputElement>): void;
  onSearchLeft(): void;
  onHighlight(index: number): void;
  onChoose(item: MenuItem): void;
  onClose(): void;
}

const keepFocus = (event: React.MouseEvent) => event.preventDefault();

// One entry of the menu: highlighted under the pointer, chosen by a click that leaves the focus
// in the editor.
function MenuOption({
  view,
  item,
  index,
  className,
  command,
  children,
}: {
  view: ViewProps;
  item: MenuItem;
  index: number;
  className: string;
  command?: string;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      role="option"
      aria-selected={index === view.highlighted}
      data-command={command}
      className={className}
      onMouseDown={keepFocus}
      onMouseEnter={() => view.onHighlight(index)}
      onClick={() => view.onChoose(item)}
    >
      {children}
    </button>
  );
}

function recordLine(item: MenuItem): { title: ReactNode; below?: string } {
  switch (item.kind) {
    case "meeting-item":
      return { title: item.record.title, below: item.record.date };
    case "actor-item":
      return { title: `${item.record.name} ${item.record.lastName}`.trim() };
    case "wiki-item":
      return { title: item.record.title || "Untitled" };
    case "task-item":
      return { title: item.record.title };
    case "topic-item":
      return { title: item.record.name || "Untitled" };
    case "deadline-item":
      return { title: item.record.name, below: mediumDate(item.record.date) };
    default:
      return { title: "" };
  }
}

export function SlashMenuView(view: ViewProps) {
  const searchField = useRef<HTMLInputElement>(null);
  const listExpanded = view.expanded !== null && view.expanded !== "panel";
  const wasExpanded = useRef(false);
  const { onSearchLeft } = view;
  useLayoutEffect(() => {
    const was = wasExpanded.current;
    wasExpanded.current = listExpanded;
    if (listExpanded) searchField.current?.focus();
    // Collapsing took away the field that held the focus: it goes back to the text.
    else if (was && (document.activeElement === null || document.activeElement === document.body))
      onSearchLeft();
  }, [listExpanded, view.expanded, onSearchLeft]);
  const g = view.commandItems.length;
  const rowClass = (index: number, extra = "") =>
    `${extra} rounded-md text-left transition-colors ${
      index === view.highlighted ? "bg-neutral-700/70 text-neutral-100" : "text-neutral-300"
    }`;

  return createPortal(
    <div className="fixed inset-0 z-[70] flex items-center justify-center">
      <div
        data-testid="slash-scrim"
        className="absolute inset-0 bg-black/40 backdrop-blur-[2px]"
        onMouseDown={(event) => {
          event.preventDefault();
          view.onClose();
        }}
      />
      <div
        role="dialog"
        aria-label="Slash commands"
        className="relative flex max-h-[70vh] w-[520px] max-w-[calc(100vw-16px)] flex-col overflow-hidden rounded-xl border border-neutral-700 bg-raised shadow-2xl"
      >
        <div className="flex items-center gap-2 border-b border-neutral-800 px-3 py-2">
          <Search size={14} className="shrink-0 text-neutral-500" />
          {listExpanded ? (
            <input
              ref={searchField}
              dir="auto"
              aria-label={searchPlaceholders[view.expanded as ListCommandId]}
              placeholder={searchPlaceholders[view.expanded as ListCommandId]}
              value={view.search}
              onChange={(event) => view.onSearch(event.target.value)}
              onKeyDown={view.onSearchKey}
              className="min-w-0 flex-1 bg-transparent text-sm text-neutral-100 outline-none placeholder:text-neutral-500"
            />
          ) : (
            <span className="text-sm text-neutral-500">
              {view.filter === "" ? "Search commands\u2026" : `/${view.filter}`}
            </span>
          )}
        </div>
        {view.notice && <p className="px-3 pt-2 text-xs text-neutral-500">{view.notice}</p>}
        <div className="overflow-y-auto">
          {g === 0 ? (
            <p className="px-3 py-3 text-sm text-neutral-500">No commands match</p>
          ) : (
            <div
              ref={view.gridRef}
              role="listbox"
              aria-label="Commands"
              className="grid gap-1 p-2"
              style={{ gridTemplateColumns: GRID_TEMPLATE }}
            >
              {view.commandItems.map((item, index) => {
                if (item.kind !== "command") return null;
                const Icon = COMMAND_ICONS[item.command.id];
                const active = index === view.highlighted || item.command.id === view.expanded;
                return (
                  <MenuOption
                    key={itemKey(item)}
                    view={view}
                    item={item}
                    index={index}
                    command={item.command.id}
                    className={`flex min-w-0 items-start gap-2 rounded-md px-2 py-1.5 text-left transition-colors ${
                      active ? "bg-neutral-700/70 text-neutral-100" : "text-neutral-300"
                    }`}
                  >
                    <Icon size={15} className="mt-0.5 shrink-0 text-neutral-400" />
                    <span className="min-w-0">
                      <span className="block truncate text-sm">{item.command.label}</span>
                      <span
                        className={`block truncate text-2xs ${active ? "text-neutral-400" : "text-neutral-500"}`}
                      >
                        {item.command.description}
                      </span>
                    </span>
                  </MenuOption>
                );
              })}
            </div>
          )}
          {view.expanded !== null && (
            <div className="border-t border-neutral-800 p-2">
              {view.list.length === 0 ? (
                <p className="px-2 py-1 text-sm text-neutral-500">No results</p>
              ) : view.expanded === "panel" ? (
                <div role="listbox" aria-label="Panel variants" className="flex gap-1">
                  {view.list.map((item, k) => {
                    if (item.kind !== "panel-variant") return null;
                    const look = VARIANT_LOOK[item.variant];
                    const label = panelVariants.find((v) => v.id === item.variant)?.label;
                    return (
                      <MenuOption
                        key={itemKey(item)}
                        view={view}
                        item={item}
                        index={g + k}
                        className={rowClass(g + k, "flex items-center gap-1.5 px-3 py-1.5 text-sm")}
                      >
                        <look.icon size={14} className={look.tone} />
                        {label}
                      </MenuOption>
                    );
                  })}
                </div>
              ) : (
                <div role="listbox" aria-label="Results" className="flex flex-col gap-0.5">
                  {view.list.map((item, k) => {
                    const create = item.kind.endsWith("-create");
                    const line = create ? null : recordLine(item);
                    return (
                      <MenuOption
                        key={itemKey(item)}
                        view={view}
                        item={item}
                        index={g + k}
                        className={rowClass(g + k, "w-full px-2 py-1.5 text-sm")}
                      >
                        {create ? (
                          <span className="flex items-center gap-2 text-neutral-400">
                            <Plus size={14} />
                            {createLabels[view.expanded as ListCommandId]}
                          </span>
                        ) : (
                          <>
                            <span className="block truncate">{line!.title}</span>
                            {line!.below && (
                              <span className="block text-2xs text-neutral-500">{line!.below}</span>
                            )}
                          </>
                        )}
                      </MenuOption>
                    );
                  })}
                </div>
              )}
            </div>
          )}
        </div>
      </div>
    </div>,
    document.body,
  );
}
