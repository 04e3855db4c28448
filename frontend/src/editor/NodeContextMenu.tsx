import {
  cloneElement,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type MouseEvent,
  type PointerEvent,
  type ReactElement,
} from "react";
import * as ContextMenu from "@radix-ui/react-context-menu";
import { Bell, ChevronRight, Plus, Trash2 } from "lucide-react";
import type { NodeDefinitionModel } from "./model";

export const NO_PROJECT_REMINDER_NOTICE =
  "Assign this task to a project first \u2014 reminders are filed under one.";

const ITEM =
  "flex cursor-default select-none items-center gap-2 rounded px-2 py-1.5 text-xs text-neutral-200 outline-none data-[highlighted]:bg-neutral-800";
const PANEL = "z-50 min-w-[10rem] rounded-md border border-neutral-700 bg-raised p-1 shadow-lg";

/** How long a finger rests on a node before its menu opens, as a right click would. */
const LONG_PRESS_MS = 700;

// A press by touch or pen opens the menu of the innermost node under it, not of its ancestors too.
const claimedPresses = new WeakSet<Event>();

// Whether the last thing the person did was a key rather than the pointer: a menu opened from the
// keyboard puts the focus on its first item, one opened by the mouse on the menu itself. The menu
// is made only after the key that opens it, so it cannot tell this by itself.
let keyboardLast = false;
if (typeof document !== "undefined") {
  const byPointer = () => void (keyboardLast = false);
  document.addEventListener("keydown", () => void (keyboardLast = true), { capture: true });
  document.addEventListener("pointerdown", byPointer, { capture: true });
  document.addEventListener("pointermove", byPointer, { capture: true });
}

type Point = { x: number; y: number };

interface NodeContextMenuProps {
  /** The node's element; it takes the events that open the menu. */
  children: ReactElement;
  /** The definitions the node takes as children, in table order. */
  childDefinitions: readonly NodeDefinitionModel[];
  /** A task without a project: reminders cannot be filed. */
  reminderBlocked: boolean;
  onAdd: (type: string) => void;
  onSetReminder: () => void;
  onDelete: () => void;
}

/**
 * The right-click menu of one node: add a child, set a reminder, delete. The menu exists only
 * while it is open: each open menu listens to every key pressed in the page, and a page of a
 * thousand blocks would run a thousand listeners for each key typed.
 */
export function NodeContextMenu({ children, ...menu }: NodeContextMenuProps) {
  const [at, setAt] = useState<Point | null>(null);
  const longPress = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const clearLongPress = () => clearTimeout(longPress.current);
  useEffect(() => clearLongPress, []);

  const open = (point: Point) => {
    clearLongPress();
    setAt(point);
  };
  const props = children.props as Partial<Record<string, unknown>>;
  const touchOrPen = (event: PointerEvent) => event.pointerType !== "mouse";
  const trigger = cloneElement(children, {
    "data-state": at ? "open" : "closed",
    style: { WebkitTouchCallout: "none", ...(props.style as object | undefined) },
    onContextMenu: (event: MouseEvent) => {
      // An inner node's menu has taken it.
      if (event.defaultPrevented) return;
      event.preventDefault();
      open({ x: event.clientX, y: event.clientY });
    },
    onPointerDown: (event: PointerEvent) => {
      if (!touchOrPen(event)) return;
      clearLongPress();
      if (claimedPresses.has(event.nativeEvent)) return;
      claimedPresses.add(event.nativeEvent);
      const point = { x: event.clientX, y: event.clientY };
      longPress.current = setTimeout(() => open(point), LONG_PRESS_MS);
    },
    onPointerMove: (event: PointerEvent) => touchOrPen(event) && clearLongPress(),
    onPointerCancel: (event: PointerEvent) => touchOrPen(event) && clearLongPress(),
    onPointerUp: (event: PointerEvent) => touchOrPen(event) && clearLongPress(),
  });
  return (
    <>
      {trigger}
      {at && <OpenMenu at={at} onClosed={() => setAt(null)} {...menu} />}
    </>
  );
}

function OpenMenu({
  at,
  onClosed,
  childDefinitions,
  reminderBlocked,
  onAdd,
  onSetReminder,
  onDelete,
}: Omit<NodeContextMenuProps, "children"> & { at: Point; onClosed: () => void }) {
  // The menu's own trigger only places it: it is opened there at the point the node was pressed.
  const anchor = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    anchor.current?.dispatchEvent(
      new window.MouseEvent("contextmenu", {
        bubbles: true,
        cancelable: true,
        clientX: at.x,
        clientY: at.y,
      }),
    );
  }, [at]);
  return (
    <ContextMenu.Root onOpenChange={(opened) => !opened && onClosed()}>
      <ContextMenu.Trigger asChild>
        <span ref={anchor} hidden />
      </ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content
          className={PANEL}
          // Come to by keys, the focus goes on from the menu to its first item.
          onFocus={(event) => {
            if (!keyboardLast || event.target !== event.currentTarget) return;
            event.currentTarget
              .querySelector<HTMLElement>('[role="menuitem"]')
              ?.focus({ preventScroll: true });
          }}
        >
          {childDefinitions.length > 0 && (
            <ContextMenu.Sub>
              <ContextMenu.SubTrigger className={ITEM}>
                <Plus size={13} />
                <span className="flex-1">Add</span>
                <ChevronRight size={13} />
              </ContextMenu.SubTrigger>
              <ContextMenu.Portal>
                <ContextMenu.SubContent className={PANEL}>
                  {childDefinitions.map((definition) => (
                    <ContextMenu.Item
                      key={definition.type}
                      className={ITEM}
                      onSelect={() => onAdd(definition.type)}
                    >
                      {definition.label}
                    </ContextMenu.Item>
                  ))}
                </ContextMenu.SubContent>
              </ContextMenu.Portal>
            </ContextMenu.Sub>
          )}
          {reminderBlocked ? (
            <div className="flex max-w-[16rem] items-start gap-2 px-2 py-1.5 text-xs text-neutral-400">
              <Bell size={13} className="mt-0.5 shrink-0" />
              <span>{NO_PROJECT_REMINDER_NOTICE}</span>
            </div>
          ) : (
            <ContextMenu.Item className={ITEM} onSelect={onSetReminder}>
              <Bell size={13} />
              Set Reminder
            </ContextMenu.Item>
          )}
          <ContextMenu.Separator className="my-1 h-px bg-neutral-800" />
          <ContextMenu.Item
            className={`${ITEM} text-red-400 data-[highlighted]:text-red-300`}
            onSelect={onDelete}
          >
            <Trash2 size={13} />
            Delete
          </ContextMenu.Item>
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}
