import { CalendarDays } from "lucide-react";
import { CardButton } from "../controls";
import { daysFromToday, deadlineToneClass, dueLabel, mediumDate } from "../frame/dates";
import { joinClasses } from "../frame/shared/classes";
import { useNavigation } from "../frame/navigation";
import { useCardShown, type CardShown } from "../frame/shared/placeKeyedCards";
import type { Deadline } from "./model";
import { deadlineTitle } from "./screenModel";

import { memo, useRef } from "react";

// Drawn again only when its own deadline, openness or window changes. It holds no store
// subscription of its own: a long list mounts a screenful of cards at once. `onShown` hears of its
// button and the deadline it shows.
export const DeadlineCard = memo(function DeadlineCard({
  deadline,
  open,
  windowDays,
  onShown,
}: {
  deadline: Deadline;
  open: boolean;
  windowDays: number | undefined;
  onShown?: CardShown;
}) {
  const icon = useRef<SVGSVGElement>(null);
  useCardShown(() => icon.current?.closest("button"), deadline.id, onShown);
  const tone = deadlineToneClass(deadline, windowDays);
  return (
    <CardButton
      label={deadlineTitle(deadline)}
      open={open}
      tone={deadline.done ? "muted" : "default"}
      onOpen={() => useNavigation.getState().selectPage(deadline.id)}
    >
      <span className="flex w-full items-center gap-2">
        <CalendarDays ref={icon} aria-hidden className={joinClasses("h-4 w-4 shrink-0", tone)} />
        <span className="min-w-0 flex-1 truncate text-xs text-neutral-500">
          {mediumDate(deadline.date)}
        </span>
        <span
          data-testid="deadline-due"
          className={joinClasses("shrink-0 text-xs", !deadline.done && "font-medium", tone)}
        >
          {deadline.done ? "Done" : dueLabel(daysFromToday(deadline.date))}
        </span>
      </span>
      <span
        className={joinClasses(
          "w-full break-words text-sm font-medium",
          deadline.done ? joinClasses("line-through", tone) : "text-neutral-100",
        )}
      >
        {deadlineTitle(deadline)}
      </span>
      {deadline.description !== "" && (
        <span className="line-clamp-2 w-full break-words text-xs text-neutral-500">
          {deadline.description}
        </span>
      )}
    </CardButton>
  );
});
