import type { ReactNode } from "react";
import * as ContextMenu from "@radix-ui/react-context-menu";
import { Bell, ChevronRight, Plus, Trash2 } from "lucide-react";
import type { NodeDefinitionModel } from "./model";

export const NO_PROJECT_REMINDER_NOTICE =
  "Assign this task to a project first \u2014 reminders are filed under one.";

const ITEM =
  "flex cursor-default select-none items-center gap-2 rounded px-2 py-1.5 text-xs text-neutral-200 outline-none data-[highlighted]:bg-neutral-800";
const PANEL = "z-50 min-w-[10rem] rounded-md border border-neutral-700 bg-raised p-1 shadow-lg";

/** The right-click menu of one node: add a child, set a reminder, delete. */
export function NodeContextMenu({
  children,
  childDefinitions,
  reminderBlocked,
  onAdd,
  onSetReminder,
  onDelete,
}: {
  children: ReactNode;
  /** The definitions the node takes as children, in table order. */
  childDefinitions: readonly NodeDefinitionModel[];
  /** A task without a project: reminders cannot be filed. */
  reminderBlocked: boolean;
  onAdd: (type: string) => void;
  onSetReminder: () => void;
  onDelete: () => void;
}) {
  return (
    <ContextMenu.Root>
      <ContextMenu.Trigger asChild>{children}</ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content className={PANEL}>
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
