import * as Popover from "@radix-ui/react-popover";
import { ListFilter } from "lucide-react";
import { joinClasses, SECTION_LABEL, TOGGLE_OFF, TOGGLE_ON } from "../frame/shared/classes";
import {
  GROUPINGS,
  groupingLabels,
  LIST_DEFAULTS,
  VIEWS,
  viewLabels,
  type TaskGrouping,
  type TaskView,
} from "./model";
import type { TasksLayout } from "./layoutStore";

interface SegmentedProps<T extends string> {
  label: string;
  options: readonly T[];
  value: T;
  onChange: (value: T) => void;
  text: (option: T) => string;
}

function Segmented<T extends string>({ label, options, value, onChange, text }: SegmentedProps<T>) {
  return (
    <div
      role="group"
      aria-label={label}
      className="flex rounded-lg border border-neutral-700 p-0.5 text-xs"
    >
      {options.map((option) => (
        <button
          key={option}
          type="button"
          aria-pressed={option === value}
          onClick={() => onChange(option)}
          className={joinClasses("rounded-md px-2 py-1", option === value ? TOGGLE_ON : TOGGLE_OFF)}
        >
          {text(option)}
        </button>
      ))}
    </div>
  );
}

const LAYOUTS = ["list", "board"] as const;
const layoutLabels: Record<TasksLayout, string> = { list: "List", board: "Board" };

export function TaskLayoutToggle({
  layout,
  onChange,
}: {
  layout: TasksLayout;
  onChange: (layout: TasksLayout) => void;
}) {
  return (
    <Segmented
      label="Layout"
      options={LAYOUTS}
      value={layout}
      onChange={onChange}
      text={(l) => layoutLabels[l]}
    />
  );
}

export interface TaskScreenSettings {
  view: TaskView;
  grouping: TaskGrouping;
  chart: boolean;
}

export function settingsChanged(layout: TasksLayout, settings: TaskScreenSettings): boolean {
  if (layout === "board") return settings.chart !== LIST_DEFAULTS.chart;
  return (
    settings.view !== LIST_DEFAULTS.view ||
    settings.grouping !== LIST_DEFAULTS.grouping ||
    settings.chart !== LIST_DEFAULTS.chart
  );
}

export interface TaskFilterMenuProps {
  layout: TasksLayout;
  settings: TaskScreenSettings;
  /** Null while the tasks are not loaded: no count is given then, rather than a zero. */
  counts: Record<TaskView, number> | null;
  onChange: (settings: TaskScreenSettings) => void;
}

export function TaskFilterMenu({ layout, settings, counts, onChange }: TaskFilterMenuProps) {
  const changed = settingsChanged(layout, settings);
  return (
    <Popover.Root>
      <Popover.Trigger
        className={joinClasses(
          "flex items-center gap-1.5 rounded-lg px-2 py-1 text-xs",
          changed ? "bg-neutral-800 text-neutral-100" : "text-neutral-400 hover:text-neutral-200",
        )}
      >
        <ListFilter className="h-3.5 w-3.5" aria-hidden />
        Filter
        {changed && <span className="sr-only"> (changed)</span>}
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="end"
          sideOffset={6}
          className="z-50 flex w-64 flex-col gap-3 rounded-xl border border-neutral-700 bg-raised p-3 shadow-lg"
        >
          {layout === "list" && (
            <>
              <div className="flex flex-col gap-1.5">
                <span className={SECTION_LABEL}>Show</span>
                <Segmented
                  label="Show"
                  options={VIEWS}
                  value={settings.view}
                  onChange={(view) => onChange({ ...settings, view })}
                  text={(v) => (counts === null ? viewLabels[v] : `${viewLabels[v]} ${counts[v]}`)}
                />
              </div>
              <div className="flex flex-col gap-1.5">
                <span className={SECTION_LABEL}>Group by</span>
                <Segmented
                  label="Group by"
                  options={GROUPINGS}
                  value={settings.grouping}
                  onChange={(grouping) => onChange({ ...settings, grouping })}
                  text={(g) => groupingLabels[g]}
                />
              </div>
            </>
          )}
          <button
            type="button"
            aria-pressed={settings.chart}
            onClick={() => onChange({ ...settings, chart: !settings.chart })}
            className={joinClasses(
              "rounded-md px-2 py-1 text-left text-xs",
              settings.chart ? TOGGLE_ON : TOGGLE_OFF,
            )}
          >
            30-day chart
          </button>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
