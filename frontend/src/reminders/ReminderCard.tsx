import { Bell } from "lucide-react";
import { CardButton, type CardTone } from "../controls";
import type { Reminder } from "../deadlines/model";
import { joinClasses } from "../frame/shared/classes";
import { useNavigation } from "../frame/navigation";
import { formatReminderWhen, reminderTitle } from "./model";

export function ReminderCard({
  reminder,
  projectName,
  tone,
  open,
}: {
  reminder: Reminder;
  projectName: string | undefined;
  tone: CardTone;
  open: boolean;
}) {
  const selectPage = useNavigation((s) => s.selectPage);
  return (
    <CardButton
      label={reminderTitle(reminder)}
      open={open}
      tone={tone}
      onOpen={() => selectPage(reminder.id)}
    >
      <span className="flex w-full items-center gap-2">
        <Bell aria-hidden className="h-4 w-4 shrink-0 text-neutral-400" />
        {/* The time stays whole; a long project name gives way to it. */}
        <span className="shrink-0 whitespace-nowrap text-xs text-neutral-500">
          {formatReminderWhen(reminder.triggerAt)}
        </span>
        {projectName !== undefined && (
          <span
            dir="auto"
            className="ml-auto min-w-0 truncate rounded bg-neutral-800 px-1.5 py-0.5 text-2xs text-neutral-400"
          >
            {projectName}
          </span>
        )}
      </span>
      {reminder.message === "" ? (
        <span className="text-sm italic text-neutral-500">No message</span>
      ) : (
        <span
          dir="auto"
          className={joinClasses(
            "w-full break-words text-sm font-medium",
            reminder.dismissed ? "text-neutral-500 line-through" : "text-neutral-100",
          )}
        >
          {reminder.message}
        </span>
      )}
    </CardButton>
  );
}
