import { useState } from "react";
import type { CardTone } from "../controls";
import type { Reminder } from "../deadlines/model";
import type { DueBucket } from "../frame/dates";
import { CardGrid } from "../frame/shared/CardGrid";
import { SectionLabel } from "../frame/shared/SectionLabel";
import { REMINDER_PAGE_SIZE, showMoreLabel } from "./model";
import { ReminderCard } from "./ReminderCard";

export function ReminderSection({
  label,
  heading,
  tone,
  headingTone,
  items,
  projectNameFor,
  openId,
}: {
  label: string;
  heading: string;
  tone: CardTone;
  headingTone?: DueBucket;
  items: readonly Reminder[];
  projectNameFor: (reminder: Reminder) => string | undefined;
  openId: string | null;
}) {
  const [shown, setShown] = useState(REMINDER_PAGE_SIZE);
  if (items.length === 0) return null;
  const remaining = items.length - shown;
  return (
    <section aria-label={label} className="flex flex-col gap-3">
      <SectionLabel label={heading} tone={headingTone} />
      <CardGrid>
        {items.slice(0, shown).map((reminder) => (
          <ReminderCard
            key={reminder.id}
            reminder={reminder}
            projectName={projectNameFor(reminder)}
            tone={tone}
            open={reminder.id === openId}
          />
        ))}
      </CardGrid>
      {remaining > 0 && (
        <button
          type="button"
          onClick={() => setShown((n) => n + REMINDER_PAGE_SIZE)}
          className="w-full rounded-lg border border-neutral-800 py-2 text-xs text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200"
        >
          {showMoreLabel(remaining)}
        </button>
      )}
    </section>
  );
}
