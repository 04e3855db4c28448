import { useId, useRef, useState, type KeyboardEvent } from "react";
import * as Popover from "@radix-ui/react-popover";
import { Check, ChevronDown } from "lucide-react";
import { joinClasses } from "../frame/shared/classes";

export interface SelectOption {
  value: string;
  label: string;
}

export interface SelectMenuProps {
  /** The accessible name of the field and of its list. */
  label: string;
  value: string;
  options: readonly SelectOption[];
  onChange: (value: string) => void;
  className?: string;
}

// A choice of one among a list, drawn in the theme's colours: the web view's own <select> opens a
// system list that knows no theme. Long labels are cut, with the whole text on hover.
export function SelectMenu({ label, value, options, onChange, className }: SelectMenuProps) {
  const [open, setOpen] = useState(false);
  const chosenIndex = Math.max(
    0,
    options.findIndex((option) => option.value === value),
  );
  const [active, setActive] = useState(chosenIndex);
  const list = useRef<HTMLUListElement>(null);
  const listId = useId();
  const current = options[chosenIndex];
  const optionId = (index: number) => `${listId}-${index}`;

  const show = (next: boolean) => {
    if (next) setActive(chosenIndex);
    setOpen(next);
  };
  const choose = (index: number) => {
    const option = options[index];
    if (option) onChange(option.value);
    setOpen(false);
  };
  const move = (index: number) => {
    const next = Math.max(0, Math.min(options.length - 1, index));
    setActive(next);
    document.getElementById(optionId(next))?.scrollIntoView({ block: "nearest" });
  };
  const onListKey = (event: KeyboardEvent) => {
    const keys: Record<string, () => void> = {
      ArrowDown: () => move(active + 1),
      ArrowUp: () => move(active - 1),
      Home: () => move(0),
      End: () => move(options.length - 1),
      Enter: () => choose(active),
      " ": () => choose(active),
      Tab: () => setOpen(false),
    };
    const act = keys[event.key];
    if (!act) return;
    if (event.key !== "Tab") event.preventDefault();
    act();
  };

  return (
    <Popover.Root open={open} onOpenChange={show}>
      <Popover.Trigger asChild>
        <button
          type="button"
          role="combobox"
          aria-label={label}
          aria-haspopup="listbox"
          aria-expanded={open}
          aria-controls={open ? listId : undefined}
          title={current?.label}
          onKeyDown={(event) => {
            if (event.key === "ArrowDown" || event.key === "ArrowUp") {
              event.preventDefault();
              show(true);
            }
          }}
          className={joinClasses(
            "flex min-w-0 items-center gap-1.5 rounded-md bg-neutral-800 px-2 py-1 text-left text-xs text-neutral-300 hover:text-neutral-100",
            className,
          )}
        >
          <span className="min-w-0 flex-1 truncate">{current?.label}</span>
          <ChevronDown className="h-3.5 w-3.5 shrink-0 text-neutral-500" aria-hidden />
        </button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="end"
          sideOffset={4}
          collisionPadding={8}
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            list.current?.focus();
          }}
          className="z-50 flex max-h-64 min-w-[var(--radix-popover-trigger-width)] max-w-xs flex-col overflow-y-auto rounded-lg border border-neutral-700 bg-raised p-1 shadow-lg"
        >
          <ul
            ref={list}
            id={listId}
            role="listbox"
            aria-label={label}
            aria-activedescendant={optionId(active)}
            tabIndex={-1}
            onKeyDown={onListKey}
            className="outline-none"
          >
            {options.map((option, index) => {
              const selected = index === chosenIndex;
              return (
                <li
                  key={option.value}
                  id={optionId(index)}
                  role="option"
                  aria-selected={selected}
                  title={option.label}
                  onMouseMove={() => setActive(index)}
                  onClick={() => choose(index)}
                  className={joinClasses(
                    "flex cursor-pointer items-center gap-2 rounded-md px-2 py-1.5 text-xs",
                    index === active ? "bg-neutral-800 text-neutral-100" : "text-neutral-300",
                  )}
                >
                  <Check
                    className={joinClasses(
                      "h-3.5 w-3.5 shrink-0",
                      selected ? "text-brand" : "invisible",
                    )}
                    aria-hidden
                  />
                  <span className="min-w-0 truncate">{option.label}</span>
                </li>
              );
            })}
          </ul>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
