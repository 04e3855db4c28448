import { useState, type ComponentType } from "react";
import { Save, Trash2 } from "lucide-react";
import { RefusalText, YesNoButtons } from "../controls";
import { joinClasses } from "../frame/shared/classes";

export type PaneActionTone = "default" | "primary" | "danger";

export const paneActionTones: Readonly<Record<PaneActionTone, string>> = {
  default: "bg-neutral-800 text-neutral-200 enabled:hover:bg-neutral-700",
  primary: "bg-primary text-primary-foreground enabled:hover:brightness-95",
  danger: "bg-neutral-800 text-red-300 enabled:hover:bg-red-950",
};

export interface PaneActionProps {
  icon: ComponentType<{ className?: string }>;
  label: string;
  onClick: () => void;
  disabled?: boolean;
  tone?: PaneActionTone;
}

/** A full-width action button of the deadline and reminder panes. */
export function PaneAction({
  icon: Icon,
  label,
  onClick,
  disabled,
  tone = "default",
}: PaneActionProps) {
  return (
    <button
      type="button"
      // Only the first click of a double click acts: the second one would land on what took the
      // place of the card or button clicked (the pane opened by a card, Restore after Mark done).
      onClick={(event) => {
        if (event.detail <= 1) onClick();
      }}
      disabled={disabled}
      className={joinClasses(
        "flex w-full items-center gap-2.5 rounded-md px-3 py-2.5 text-left text-sm font-medium disabled:opacity-40",
        paneActionTones[tone],
      )}
    >
      <Icon className="h-4 w-4 shrink-0" />
      {label}
    </button>
  );
}

/** A delete action that asks once more before it acts. */
export function ConfirmDeleteAction({
  label,
  onDelete,
  disabled,
}: {
  label: string;
  onDelete: () => void;
  disabled?: boolean;
}) {
  const [confirming, setConfirming] = useState(false);
  if (!confirming) {
    return (
      <PaneAction
        icon={Trash2}
        label={label}
        tone="danger"
        disabled={disabled}
        onClick={() => setConfirming(true)}
      />
    );
  }
  return (
    // The second click of a double click on the delete action does not answer the question.
    <div
      onClickCapture={(event) => {
        if (event.detail > 1) event.stopPropagation();
      }}
      className="flex items-center justify-between gap-2 rounded-md bg-red-950 px-3 py-2.5 text-sm text-red-200"
    >
      <span>{label}?</span>
      <YesNoButtons
        onYes={() => {
          setConfirming(false);
          onDelete();
        }}
        onNo={() => setConfirming(false)}
      />
    </div>
  );
}

/**
 * The Save of a pane's edit form, shown once something was changed, with what keeps the change
 * from being saved under it.
 */
export function SaveAction({
  changed,
  saving,
  problem,
  onSave,
}: {
  changed: boolean;
  saving: boolean;
  problem: string | null;
  onSave: () => void;
}) {
  if (!changed) return null;
  return (
    <>
      <PaneAction
        icon={Save}
        label={saving ? "Saving\u2026" : "Save"}
        tone="primary"
        disabled={problem !== null || saving}
        onClick={onSave}
      />
      <RefusalText text={problem} />
    </>
  );
}
