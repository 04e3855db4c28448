import { useState, type ReactNode } from "react";
import { Trash2 } from "lucide-react";
import { joinClasses } from "../frame/shared/classes";

export type CardTone = "default" | "muted" | "soon" | "overdue";

const CARD_TONES: Record<CardTone, string> = {
  default: "border-neutral-700 bg-raised hover:border-neutral-600 hover:bg-neutral-800/60",
  muted: "border-neutral-800 hover:border-neutral-700",
  soon: "border-amber-700/70 bg-amber-950/20",
  overdue: "border-red-700/70 bg-red-950/20",
};

const CARD_SELECTED = "border-neutral-700 bg-neutral-800 ring-1 ring-edge";

export interface CardButtonProps {
  label: string;
  open: boolean;
  onOpen: () => void;
  children?: ReactNode;
  corner?: ReactNode;
  below?: ReactNode;
  tone?: CardTone;
}

export function CardButton({
  label,
  open,
  onOpen,
  children,
  corner,
  below,
  tone = "default",
}: CardButtonProps) {
  return (
    <div className="group relative flex flex-col">
      <button
        type="button"
        dir="auto"
        aria-label={label}
        aria-pressed={open}
        onClick={onOpen}
        className={joinClasses(
          "flex w-full flex-col gap-2 rounded-xl border p-4 text-start",
          open ? CARD_SELECTED : CARD_TONES[tone],
        )}
      >
        {children}
      </button>
      {corner !== undefined && <div className="absolute right-2 top-2">{corner}</div>}
      {below}
    </div>
  );
}

export type PillTone = "todo" | "doing" | "done" | "custom";

const PILL_TONES: Record<PillTone, { pill: string; dot: string }> = {
  todo: { pill: "bg-neutral-800 text-neutral-200", dot: "ring-1 ring-neutral-500 bg-transparent" },
  doing: { pill: "bg-neutral-800 text-neutral-100", dot: "bg-brand" },
  done: { pill: "bg-emerald-900/50 text-emerald-200", dot: "bg-emerald-400" },
  custom: { pill: "bg-neutral-800 text-neutral-200", dot: "bg-neutral-400" },
};

export interface TonePillProps {
  tone: PillTone;
  label: ReactNode;
  children?: ReactNode;
}

export function TonePill({ tone, label, children }: TonePillProps) {
  const look = PILL_TONES[tone] ?? PILL_TONES.custom;
  return (
    <span
      data-tone={tone}
      className={joinClasses(
        "inline-flex items-center gap-1.5 rounded-full px-2.5 text-xs font-medium",
        look.pill,
      )}
    >
      <span aria-hidden className={joinClasses("h-1.5 w-1.5 rounded-full", look.dot)} />
      {label}
      {children}
    </span>
  );
}

export function YesNoButtons({ onYes, onNo }: { onYes: () => void; onNo: () => void }) {
  return (
    <span className="flex gap-1">
      <button
        type="button"
        onClick={onYes}
        className="rounded bg-red-700 px-2 py-0.5 text-xs font-medium text-white"
      >
        Yes
      </button>
      <button type="button" onClick={onNo} className="rounded bg-neutral-700 px-2 py-0.5 text-xs">
        No
      </button>
    </span>
  );
}

/**
 * A card's delete button, which asks "Delete?" before calling `onDelete`. It keeps whether it is
 * asking itself, unless `confirming` is given: then that is what it shows, and `onConfirmingChange`
 * hears of each change (for a card drawn for one record and then another, where the question
 * belongs to the record).
 */
export function DeleteCorner({
  label,
  onDelete,
  confirming: shown,
  onConfirmingChange,
}: {
  label: string;
  onDelete: () => void;
  confirming?: boolean;
  onConfirmingChange?: (confirming: boolean) => void;
}) {
  const [own, setOwn] = useState(false);
  const confirming = shown ?? own;
  const setConfirming = (now: boolean) => {
    if (shown === undefined) setOwn(now);
    onConfirmingChange?.(now);
  };
  if (confirming) {
    return (
      <span className="flex items-center gap-2 rounded-lg border border-neutral-700 bg-raised px-2 py-1 text-xs shadow">
        Delete?
        <YesNoButtons
          onYes={() => {
            setConfirming(false);
            onDelete();
          }}
          onNo={() => setConfirming(false)}
        />
      </span>
    );
  }
  return (
    <button
      type="button"
      title="Delete"
      aria-label={`Delete ${label}`}
      onClick={() => setConfirming(true)}
      className="rounded p-1 text-neutral-500 opacity-0 hover:text-red-400 focus:opacity-100 group-hover:opacity-100"
    >
      <Trash2 className="h-3.5 w-3.5" />
    </button>
  );
}

export function RefusalText({ text }: { text: string | null | undefined }) {
  if (!text) return null;
  return (
    <p role="alert" className="text-xs text-red-400">
      {text}
    </p>
  );
}

export function RevertOnEscape({
  onRevert,
  children,
}: {
  onRevert: () => void;
  children: ReactNode;
}) {
  return (
    <div
      className="flex flex-col gap-2"
      onKeyDown={(event) => {
        if (event.key !== "Escape") return;
        event.preventDefault();
        onRevert();
      }}
    >
      {children}
    </div>
  );
}

export function EmptyState({ message, action }: { message: ReactNode; action?: ReactNode }) {
  return (
    <div className="flex flex-col items-center gap-3 py-16">
      <p className="text-sm italic text-neutral-500">{message}</p>
      {action}
    </div>
  );
}

export const FIELD_CLASS =
  "w-full rounded-md bg-neutral-800 px-3 py-2 text-sm placeholder:text-neutral-500 focus:outline-none focus:ring-1 focus:ring-edge";
