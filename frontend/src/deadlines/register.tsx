import { DeadlinesScreen } from "./DeadlinesScreen";
import { registerProjectScreen } from "../frame/main/screens";
import {
  registerRichTextNode,
  registerSlashForm,
  registerSlashList,
  type SlashFormProps,
} from "../editor";
import { deadlineMention, reminderMention } from "./mentions";
import type { Deadline } from "./model";
import { NewDeadlinePopover } from "./NewDeadlinePopover";
import { useProjectDeadlines } from "./queries";
import { SetReminderPopover } from "./SetReminderPopover";

// One empty list for every render without a project, so the menu's records stay the same.
const NO_DEADLINES: readonly Deadline[] = [];

const deadlineLink = (deadline: { id: string; name: string; date: string }) => ({
  node: "deadlineMention",
  attrs: { id: deadline.id, name: deadline.name, date: deadline.date },
});

function DeadlineForm({ projectId, onClose, onCreated }: SlashFormProps) {
  return (
    <NewDeadlinePopover
      projectId={projectId}
      onClose={onClose}
      onCreated={onCreated && ((deadline) => onCreated(deadlineLink(deadline)))}
    />
  );
}

function ReminderForm({ onCreated, ...props }: SlashFormProps) {
  return (
    <SetReminderPopover
      {...props}
      onCreated={
        onCreated &&
        ((created) =>
          onCreated({
            node: "reminderMention",
            attrs: {
              id: created.id,
              message: created.message,
              triggerAt: created.triggerAt,
              dismissed: false,
            },
          }))
      }
    />
  );
}

export function registerDeadlines(): void {
  registerRichTextNode(deadlineMention);
  registerRichTextNode(reminderMention);
  registerSlashList<Deadline, { id: string; name: string; date: string }>("deadline", {
    // Deadlines belong to one project: without one the list is empty.
    useRecords: (projectId) => {
      const deadlines = useProjectDeadlines(projectId ?? "");
      return projectId ? deadlines.data : NO_DEADLINES;
    },
    mention: deadlineLink,
  });
  registerSlashForm("deadline", DeadlineForm);
  registerSlashForm("reminder", ReminderForm);
  registerProjectScreen("deadlines", DeadlinesScreen);
}
