import { Check, ExternalLink, RotateCcw } from "lucide-react";
import { DateField, FIELD_CLASS, RefusalText, RevertOnEscape, useRefusal } from "../controls";
import type { Reminder } from "../deadlines/model";
import {
  useDeleteReminder,
  useDismissReminder,
  useUndismissReminder,
  useUpdateReminder,
} from "../deadlines/mutations";
import { ConfirmDeleteAction, PaneAction, SaveAction } from "../deadlines/PaneAction";
import { usePaneDraft } from "../deadlines/paneDraft";
import { useNavigation } from "../frame/navigation";
import { reminderInputOf, reminderProblem, reminderSourceTarget, triggerAtForSave } from "./model";

/**
 * The side pane's editor of one reminder; the screen makes it anew for each reminder, and what was
 * typed and not saved is there again when the reminder is opened again.
 */
export function ReminderDetail({
  reminder,
  projectName,
}: {
  reminder: Reminder;
  projectName: string | undefined;
}) {
  const storedWhen = reminderInputOf(reminder);
  const draft = usePaneDraft(reminder.id, { message: reminder.message, when: storedWhen });
  const { message, when } = draft.values;
  const update = useUpdateReminder();
  const dismiss = useDismissReminder();
  const undismiss = useUndismissReminder();
  const remove = useDeleteReminder();
  const navigateTo = useNavigation((s) => s.navigateTo);
  const { refusal, handlers } = useRefusal();

  const changed = message !== reminder.message || when !== storedWhen;
  const problem = reminderProblem({ when });
  const source = reminderSourceTarget(reminder);

  const save = () => {
    if (problem !== null) return;
    update.mutate(
      { id: reminder.id, message, triggerAt: triggerAtForSave(reminder, when) },
      {
        onSuccess: () => {
          draft.saved();
          handlers.onSuccess();
        },
        onError: handlers.onError,
      },
    );
  };

  return (
    <div className="flex flex-col gap-4 px-4 py-5">
      {projectName !== undefined && (
        <p className="truncate text-xs text-neutral-500">In {projectName}</p>
      )}
      <RevertOnEscape onRevert={draft.discard}>
        <input
          dir="auto"
          aria-label="Message"
          placeholder="What to remember…"
          className={FIELD_CLASS}
          value={message}
          onChange={(event) => draft.change({ message: event.target.value })}
        />
        <DateField
          label="When"
          value={when}
          onChange={(next) => draft.change({ when: next })}
          className="py-2 text-sm"
          withTime
        />
        <SaveAction changed={changed} saving={update.isPending} problem={problem} onSave={save} />
      </RevertOnEscape>
      <div className="flex flex-col gap-2">
        {source && (
          <PaneAction icon={ExternalLink} label="Go to source" onClick={() => navigateTo(source)} />
        )}
        {reminder.dismissed ? (
          <PaneAction
            icon={RotateCcw}
            label="Restore"
            disabled={undismiss.isPending}
            onClick={() => undismiss.mutate(reminder.id, handlers)}
          />
        ) : (
          <PaneAction
            icon={Check}
            label="Mark done"
            disabled={dismiss.isPending}
            onClick={() => dismiss.mutate(reminder.id, handlers)}
          />
        )}
        <ConfirmDeleteAction
          label="Delete reminder"
          disabled={remove.isPending}
          onDelete={() => remove.mutate(reminder.id, handlers)}
        />
        <RefusalText text={refusal} />
      </div>
    </div>
  );
}
