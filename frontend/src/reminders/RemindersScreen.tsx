import { useCallback, useEffect, useMemo, useState } from "react";
import { AnimatePresence } from "framer-motion";
import { Bell } from "lucide-react";
import { EmptyState, useSectionSearch, type CardTone } from "../controls";
import { useNewHeaderAction } from "../frame/main/headerAction";
import type { Reminder } from "../deadlines/model";
import { useAllReminders, useDueWindows } from "../deadlines/queries";
import type { DueBucket } from "../frame/dates";
import { useHeaderContent } from "../frame/main/headerSlots";
import { useNavigation } from "../frame/navigation";
import { SidePane } from "../frame/shared/SidePane";
import { LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import { useProjects } from "../projects/queries";
import {
  DEFAULT_REMINDER_FILTERS,
  REMINDER_FILTERS,
  REMINDER_FILTER_LABELS,
  dueHeading,
  reminderGroups,
  reminderTitle,
  type ReminderFilter,
} from "./model";
import { QuickAddReminder } from "./QuickAddReminder";
import { ReminderDetail } from "./ReminderDetail";
import { ReminderFilterBar } from "./ReminderFilterBar";
import { ReminderSection } from "./ReminderSection";

export const REMINDER_PANE_WIDTH_KEY = "qd-reminder-pane-width";

const GROUP_LOOKS: Readonly<Record<ReminderFilter, { tone: CardTone; heading?: DueBucket }>> = {
  overdue: { tone: "overdue", heading: "overdue" },
  due: { tone: "soon", heading: "soon" },
  upcoming: { tone: "default" },
  dismissed: { tone: "muted" },
};

export function RemindersScreen() {
  const query = useSectionSearch("Search reminders…");
  const [creating, setCreating] = useState(false);
  const startCreate = useCallback(() => setCreating(true), []);
  useNewHeaderAction("new-reminder", "New reminder", startCreate);
  const [filters, setFilters] = useState<ReadonlySet<ReminderFilter>>(DEFAULT_REMINDER_FILTERS);
  const selectedId = useNavigation((s) => s.selectedPageId);
  const deselectPage = useNavigation((s) => s.deselectPage);
  const remindersRead = useAllReminders();
  const reminders = remindersRead.data;
  const loaded = loadedOf(remindersRead);
  const ready = loaded.state === "ready";
  const projects = useProjects().data;
  const windowDays = useDueWindows().known?.reminderDays;

  const groups = reminderGroups(reminders ?? [], query, windowDays, new Date());
  const overdue = groups.overdue.length;
  const due = groups.due.length;
  const upcoming = groups.upcoming.length;
  const dismissed = groups.dismissed.length;

  const toggleFilter = useCallback(
    (filter: ReminderFilter) =>
      setFilters((was) => {
        const next = new Set(was);
        if (!next.delete(filter)) next.add(filter);
        return next;
      }),
    [],
  );
  const setContent = useHeaderContent((s) => s.setContent);
  const clearContent = useHeaderContent((s) => s.clearContent);
  useEffect(() => {
    setContent(
      <ReminderFilterBar
        filters={filters}
        toggleFilter={toggleFilter}
        counts={ready ? { overdue, due, upcoming, dismissed } : null}
      />,
    );
  }, [setContent, filters, toggleFilter, overdue, due, upcoming, dismissed, ready]);
  useEffect(() => clearContent, [clearContent]);

  const projectNames = useMemo(
    () => new Map((projects ?? []).map((p) => [p.id, p.name] as const)),
    [projects],
  );
  const projectNameFor = useCallback(
    (reminder: Reminder) =>
      reminder.projectId === null ? undefined : projectNames.get(reminder.projectId),
    [projectNames],
  );

  const selected = reminders?.find((r) => r.id === selectedId) ?? null;
  const shownGroups = REMINDER_FILTERS.filter((f) => filters.has(f) && groups[f].length > 0);

  return (
    <div className="flex h-full min-h-0" data-testid="screen-reminders">
      <div className="min-w-0 flex-1 overflow-y-auto p-6">
        {loaded.state === "failed" ? (
          <LoadedFailure loaded={loaded} title="Couldn't load the reminders" />
        ) : loaded.state === "loading" ? null : shownGroups.length === 0 ? (
          <EmptyState
            message="No reminders in the selected filters"
            action={
              <button
                type="button"
                onClick={startCreate}
                className="text-xs text-neutral-400 underline hover:text-neutral-200"
              >
                Create one
              </button>
            }
          />
        ) : (
          <div className="flex flex-col gap-6">
            {shownGroups.map((filter) => (
              <ReminderSection
                key={filter}
                label={REMINDER_FILTER_LABELS[filter]}
                heading={filter === "due" ? dueHeading(windowDays) : REMINDER_FILTER_LABELS[filter]}
                tone={GROUP_LOOKS[filter].tone}
                headingTone={GROUP_LOOKS[filter].heading}
                items={groups[filter]}
                projectNameFor={projectNameFor}
                openId={selected?.id ?? null}
              />
            ))}
          </div>
        )}
      </div>
      {selected && (
        <SidePane
          title={reminderTitle(selected)}
          icon={<Bell className="h-4 w-4" />}
          storageKey={REMINDER_PANE_WIDTH_KEY}
          onClose={deselectPage}
        >
          <ReminderDetail
            key={selected.id}
            reminder={selected}
            projectName={projectNameFor(selected)}
          />
        </SidePane>
      )}
      <AnimatePresence>
        {creating && (
          <QuickAddReminder projects={projects ?? []} onClose={() => setCreating(false)} />
        )}
      </AnimatePresence>
    </div>
  );
}
