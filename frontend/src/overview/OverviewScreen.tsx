import { type ReactNode } from "react";
import { SelectMenu } from "../controls";
import { joinClasses } from "../frame/shared/classes";
import { LoadedFailure } from "../frame/shared/LoadFailure";
import { useNavigation } from "../frame/navigation";
import type { ProjectModel } from "../projects/model";
import { PRIORITIES, priorityLabels, priorityStyles } from "../tasks/model";
import {
  countText,
  OVERVIEW_KINDS,
  overviewKindLabels,
  projectFilterText,
  readKind,
  readPriorityFilter,
  readProjectFilter,
  showsKind,
  type OverviewFilters,
  type OverviewSummary,
  type ProjectFilter,
} from "./model";
import { BandBar, ProjectCard } from "./ProjectCard";
import { useOverviewModel } from "./useOverviewModel";

const FAILED = "Couldn't load";

export function OverviewScreen() {
  const model = useOverviewModel(new Date());
  const { summary, grid } = model;
  return (
    <div data-testid="screen-overview" className="h-full min-h-0 overflow-y-auto">
      <div className="mx-auto flex max-w-[1200px] flex-col gap-6 px-6 py-8">
        <div className="flex flex-col gap-1">
          <h2 className="text-2xl font-semibold tracking-tight text-neutral-100">Overview</h2>
          {summary.status === "ready" && grid.status === "ready" && (
            <p className="text-sm text-neutral-500">
              {countText(grid.value.projectCards, "project")} ·{" "}
              {countText(summary.value.openTasks, "open task")} ·{" "}
              <span className={summary.value.overdue > 0 ? "text-red-400" : undefined}>
                {summary.value.overdue} overdue
              </span>
            </p>
          )}
        </div>
        {model.filtersReady && model.gathered && (
          <OverviewFilterBar
            filters={model.filters}
            effective={model.gathered.effective}
            projects={model.projectList}
            hasUnassigned={model.gathered.hasUnassigned}
            patch={model.patch}
          />
        )}
        {summary.status === "loading" ? (
          <div aria-busy="true" className="h-28 animate-pulse rounded-xl bg-neutral-800/40" />
        ) : summary.status === "failed" ? (
          <LoadedFailure loaded={summary} title={FAILED} />
        ) : (
          <SummaryCards
            summary={summary.value}
            onDeadlines={() => model.patch({ kind: "deadlines" })}
          />
        )}
        {grid.status === "failed" ? (
          <LoadedFailure loaded={grid} title={FAILED} />
        ) : grid.status === "ready" ? (
          grid.value.cards.length === 0 ? (
            <p className="py-10 text-center text-sm italic text-neutral-500">
              {grid.value.noProjects ? "No projects yet" : "Nothing matches these filters"}
            </p>
          ) : (
            <div className="grid gap-4 [grid-template-columns:repeat(auto-fill,minmax(min(380px,100%),1fr))]">
              {grid.value.cards.map((card) => (
                <ProjectCard key={card.key} card={card} />
              ))}
            </div>
          )
        ) : null}
      </div>
    </div>
  );
}

export function OverviewFilterBar({
  filters,
  effective,
  projects,
  hasUnassigned,
  patch,
}: {
  filters: OverviewFilters;
  effective: ProjectFilter;
  projects: readonly ProjectModel[];
  hasUnassigned: boolean;
  patch: (change: Partial<OverviewFilters>) => void;
}) {
  const projectOptions = [
    { value: "all", label: "All projects" },
    ...projects.map((p) => ({ value: p.id, label: p.name })),
    ...(hasUnassigned ? [{ value: "unassigned", label: "Unassigned" }] : []),
  ];
  const showPriority = showsKind(filters.kind, "tasks") || filters.priority !== "all";
  return (
    <div role="group" aria-label="Filters" className="flex flex-wrap items-center gap-3">
      <SelectMenu
        label="Project"
        value={projectFilterText(effective)}
        options={projectOptions}
        onChange={(value) => patch({ project: readProjectFilter(value) })}
        className="max-w-[16rem]"
      />
      <div
        role="group"
        aria-label="Kind"
        className="flex min-w-0 items-center overflow-x-auto rounded-md border border-neutral-800 p-0.5"
      >
        {OVERVIEW_KINDS.map((kind) => (
          <button
            key={kind}
            type="button"
            data-ring="inside"
            aria-pressed={filters.kind === kind}
            onClick={() => patch({ kind: readKind(kind) })}
            className={joinClasses(
              "shrink-0 whitespace-nowrap rounded px-2 py-0.5 text-xs",
              filters.kind === kind
                ? "bg-neutral-700 text-neutral-100"
                : "text-neutral-500 hover:text-neutral-300",
            )}
          >
            {overviewKindLabels[kind]}
          </button>
        ))}
      </div>
      {showPriority && (
        <SelectMenu
          label="Task priority"
          value={filters.priority}
          options={[
            { value: "all", label: "Any priority" },
            ...PRIORITIES.map((p) => ({ value: p, label: priorityLabels[p] })),
          ]}
          onChange={(value) => patch({ priority: readPriorityFilter(value) })}
        />
      )}
    </div>
  );
}

function SummaryCard({
  label,
  onOpen,
  children,
}: {
  label: string;
  onOpen: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      onClick={onOpen}
      className="flex min-w-0 flex-col items-start gap-2 rounded-xl border border-neutral-800 bg-raised p-4 text-left hover:border-neutral-700"
    >
      <span className="text-xs text-neutral-500">{label}</span>
      {children}
    </button>
  );
}

function BandCard({
  label,
  counts,
  onOpen,
}: {
  label: string;
  counts: OverviewSummary["reminders"];
  onOpen: () => void;
}) {
  const tone = counts.overdue > 0 ? "text-red-400" : "text-neutral-100";
  return (
    <SummaryCard label={label} onOpen={onOpen}>
      <span className={joinClasses("flex items-baseline gap-1.5", tone)}>
        <span className="text-2xl font-semibold">{counts.overdue}</span>
        <span className="text-sm">overdue</span>
      </span>
      <BandBar counts={counts} label={`${label} by when they are due`} />
      <span className="text-xs text-neutral-500">
        {counts.soon} soon · {counts.later} later
      </span>
    </SummaryCard>
  );
}

export function priorityLine(byPriority: OverviewSummary["tasks"]["byPriority"]): string {
  const parts: string[] = [];
  if (byPriority.urgent > 0) parts.push(`${byPriority.urgent} urgent`);
  if (byPriority.high > 0) parts.push(`${byPriority.high} high`);
  if (byPriority.normal > 0) parts.push(`${byPriority.normal} normal`);
  const rest = byPriority.low + byPriority.none;
  if (rest > 0) parts.push(`${rest} low or unset`);
  return parts.length === 0 ? "None open" : parts.join(" · ");
}

function SummaryCards({
  summary,
  onDeadlines,
}: {
  summary: OverviewSummary;
  onDeadlines: () => void;
}) {
  const showPersonal = useNavigation((s) => s.showPersonal);
  const { total, byPriority } = summary.tasks;
  return (
    <div className="grid gap-3 [grid-template-columns:repeat(auto-fit,minmax(14rem,1fr))]">
      <SummaryCard label="Active tasks" onOpen={() => showPersonal("tasks")}>
        <span className="text-2xl font-semibold text-neutral-100">{total}</span>
        <div
          role="img"
          aria-label="Tasks by priority"
          className="flex h-1.5 w-full overflow-hidden rounded-full bg-neutral-800"
        >
          {total > 0 &&
            PRIORITIES.map((p) =>
              byPriority[p] > 0 ? (
                <span
                  key={p}
                  className={priorityStyles[p].bar}
                  style={{ width: `${(byPriority[p] / total) * 100}%` }}
                />
              ) : null,
            )}
        </div>
        <span className="text-xs text-neutral-500">{priorityLine(byPriority)}</span>
      </SummaryCard>
      <BandCard
        label="Reminders"
        counts={summary.reminders}
        onOpen={() => showPersonal("reminders")}
      />
      <BandCard label="Deadlines" counts={summary.deadlines} onOpen={onDeadlines} />
    </div>
  );
}
