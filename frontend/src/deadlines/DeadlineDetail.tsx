import { Check, RotateCcw } from "lucide-react";
import { DateField, FIELD_CLASS, RefusalText, RevertOnEscape, useRefusal } from "../controls";
import { normalizeDay } from "../frame/dates";
import { DeadlineReferencesPanel } from "./DeadlineReferencesPanel";
import type { Deadline } from "./model";
import { useDeleteDeadline, useSetDeadlineDone, useUpdateDeadline } from "./mutations";
import { ConfirmDeleteAction, PaneAction, SaveAction } from "./PaneAction";
import { usePaneDraft } from "./paneDraft";
import { deadlineProblem } from "./screenModel";

/**
 * The side pane's editor of one deadline; the screen makes it anew for each deadline, and what was
 * typed and not saved is there again when the deadline is opened again.
 */
export function DeadlineDetail({ deadline, projectId }: { deadline: Deadline; projectId: string }) {
  const storedDay = normalizeDay(deadline.date);
  const draft = usePaneDraft(deadline.id, {
    name: deadline.name,
    date: storedDay,
    description: deadline.description,
  });
  const { name, date, description } = draft.values;
  const update = useUpdateDeadline();
  const setDone = useSetDeadlineDone();
  const remove = useDeleteDeadline();
  const { refusal, handlers } = useRefusal();

  const changed =
    name.trim() !== deadline.name || date !== storedDay || description !== deadline.description;
  const problem = deadlineProblem({ name, date });

  const save = () => {
    if (problem !== null) return;
    update.mutate(
      { id: deadline.id, name: name.trim(), date, description, projectId },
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
      <RevertOnEscape onRevert={draft.discard}>
        <input
          dir="auto"
          aria-label="Name"
          placeholder="Name"
          className={FIELD_CLASS}
          value={name}
          onChange={(event) => draft.change({ name: event.target.value })}
        />
        <DateField
          label="Date"
          value={date}
          onChange={(next) => draft.change({ date: next })}
          className="py-2 text-sm"
        />
        <textarea
          dir="auto"
          aria-label="Description"
          placeholder="Description (optional)"
          rows={3}
          className={`${FIELD_CLASS} resize-none`}
          value={description}
          onChange={(event) => draft.change({ description: event.target.value })}
        />
        <SaveAction changed={changed} saving={update.isPending} problem={problem} onSave={save} />
      </RevertOnEscape>
      <div className="flex flex-col gap-2">
        {deadline.done ? (
          <PaneAction
            icon={RotateCcw}
            label="Reopen"
            disabled={setDone.isPending}
            onClick={() => setDone.mutate({ id: deadline.id, done: false, projectId }, handlers)}
          />
        ) : (
          <PaneAction
            icon={Check}
            label="Mark done"
            disabled={setDone.isPending}
            onClick={() => setDone.mutate({ id: deadline.id, done: true, projectId }, handlers)}
          />
        )}
        <ConfirmDeleteAction
          label="Delete deadline"
          disabled={remove.isPending}
          onDelete={() => remove.mutate({ id: deadline.id, projectId }, handlers)}
        />
        <RefusalText text={refusal} />
      </div>
      <hr className="-mx-4 border-neutral-800" />
      <div className="-mx-4">
        <DeadlineReferencesPanel deadlineId={deadline.id} />
      </div>
    </div>
  );
}
