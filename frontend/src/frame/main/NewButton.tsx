import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type RefObject,
} from "react";
import { createPortal } from "react-dom";
import { Plus } from "lucide-react";
import { useNavigation, type SectionId } from "../navigation";
import { PRIMARY_BUTTON } from "../shared/classes";
import { MENU_OFFSET } from "./geometry";
import { useOverlayClaim } from "./overlayCounter";

export const CREATE_ITEMS = [
  { section: "tasks", label: "Task" },
  { section: "wiki", label: "Wiki page" },
  { section: "meetings", label: "Meeting" },
  { section: "topics", label: "Topic" },
  { section: "deadlines", label: "Deadline" },
] as const satisfies readonly { section: SectionId; label: string }[];

export type CreateItem = (typeof CREATE_ITEMS)[number];

/** What the project can create: tasks always, the rest only where the section is switched on. */
export function createItemsFor(enabledSections: readonly string[]): CreateItem[] {
  return CREATE_ITEMS.filter(
    (item) => item.section === "tasks" || enabledSections.includes(item.section),
  );
}

const MENU_MIN_WIDTH = 180;

export function NewButton({ items }: { items: CreateItem[] | undefined }) {
  const startCreate = useNavigation((state) => state.startCreate);
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);

  if (items === undefined) {
    return (
      <button
        type="button"
        title="New task"
        className={PRIMARY_BUTTON}
        onClick={() => startCreate("tasks")}
      >
        <NewLabel />
      </button>
    );
  }
  return (
    <>
      <button
        ref={button}
        type="button"
        title="New"
        aria-haspopup="menu"
        aria-expanded={open}
        className={PRIMARY_BUTTON}
        onClick={() => setOpen((value) => !value)}
      >
        <NewLabel />
      </button>
      {open && (
        <CreateMenu
          anchor={button}
          items={items}
          onPick={(section) => {
            setOpen(false);
            startCreate(section);
          }}
          onClose={(refocus) => {
            setOpen(false);
            if (refocus) button.current?.focus();
          }}
        />
      )}
    </>
  );
}

function NewLabel() {
  return (
    <span className="flex items-center gap-1">
      <Plus className="h-3.5 w-3.5" aria-hidden="true" />
      New
    </span>
  );
}

function CreateMenu({
  anchor,
  items,
  onPick,
  onClose,
}: {
  anchor: RefObject<HTMLButtonElement | null>;
  items: CreateItem[];
  onPick: (section: SectionId) => void;
  onClose: (refocus: boolean) => void;
}) {
  useOverlayClaim();
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ top: number; right: number } | undefined>();

  useLayoutEffect(() => {
    const rect = anchor.current?.getBoundingClientRect();
    if (!rect) return;
    setPlace({ top: rect.bottom + MENU_OFFSET, right: window.innerWidth - rect.right });
  }, [anchor]);

  useEffect(() => {
    if (place) menu.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  }, [place]);

  useEffect(() => {
    const onPointer = (event: MouseEvent) => {
      const target = event.target as Node;
      if (menu.current?.contains(target) || anchor.current?.contains(target)) return;
      onClose(false);
    };
    document.addEventListener("mousedown", onPointer);
    return () => document.removeEventListener("mousedown", onPointer);
  }, [anchor, onClose]);

  const onKeyDown = (event: KeyboardEvent) => {
    const entries = [...(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
    const at = entries.indexOf(document.activeElement as HTMLElement);
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      entries[(at + step + entries.length) % entries.length]?.focus();
    } else if (event.key === "Escape" || event.key === "Tab") {
      event.preventDefault();
      event.stopPropagation();
      onClose(true);
    }
  };

  return createPortal(
    <div
      ref={menu}
      role="menu"
      aria-label="New"
      onKeyDown={onKeyDown}
      className="fixed z-[150] rounded-lg border border-neutral-800 bg-raised p-1 shadow-lg"
      style={{
        top: place?.top ?? 0,
        right: place?.right ?? 0,
        minWidth: MENU_MIN_WIDTH,
        visibility: place ? "visible" : "hidden",
      }}
    >
      {items.map((item) => (
        <button
          key={item.section}
          type="button"
          role="menuitem"
          className="flex w-full rounded-md px-2 py-1.5 text-left text-sm text-neutral-200 hover:bg-neutral-800 focus:bg-neutral-800"
          onClick={() => onPick(item.section)}
        >
          {item.label}
        </button>
      ))}
    </div>,
    document.body,
  );
}
