import { useRef, useState, type ReactNode } from "react";
import { Bell, Calendar, ChevronRight, Folder, MessageSquare } from "lucide-react";
import { BUCKET_TONES, DUE_BUCKETS } from "../frame/dates";
import { joinClasses } from "../frame/shared/classes";
import { useNavigation, type NavigationTarget } from "../frame/navigation";
import { ProjectAvatar } from "../projects/ProjectAvatar";
import {
  normalizePriority,
  priorityLabels,
  priorityStyles,
  statusToneStyles,
} from "../tasks/model";
import type { Topic } from "../topics/model";
import {
  countText,
  type BandCounts,
  type CardItem,
  type CardTask,
  type ProjectCardModel,
} from "./model";

export const SHORT_LIST_LIMIT = 3;

export function BandBar({ counts, label }: { counts: BandCounts; label: string }) {
  const total = counts.overdue + counts.soon + counts.later;
  return (
    <div
      role="img"
      aria-label={label}
      className="flex h-1.5 w-full overflow-hidden rounded-full bg-neutral-800"
    >
      {total > 0 &&
        DUE_BUCKETS.map((band) =>
          counts[band] > 0 ? (
            <span
              key={band}
              className={BUCKET_TONES[band].bar}
              style={{ width: `${(counts[band] / total) * 100}%` }}
            />
          ) : null,
        )}
    </div>
  );
}

function ShortList<T>({
  title,
  items,
  moreText,
  extra,
  row,
}: {
  title: string;
  items: readonly T[];
  moreText: (hidden: number) => string;
  extra?: ReactNode;
  row: (item: T) => ReactNode;
}) {
  const [all, setAll] = useState(false);
  const list = useRef<HTMLUListElement>(null);
  if (items.length === 0) return null;
  const shown = all ? items : items.slice(0, SHORT_LIST_LIMIT);
  const hidden = items.length - shown.length;
  return (
    <section aria-label={title} className="flex flex-col gap-1">
      <h4 className="text-2xs font-semibold uppercase tracking-wide text-neutral-500">{title}</h4>
      <ul ref={list} className="flex flex-col">
        {shown.map((item, i) => (
          <li key={i} className="min-w-0">
            {row(item)}
          </li>
        ))}
      </ul>
      {(hidden > 0 || extra) && (
        <div className="flex flex-wrap items-center gap-2">
          {hidden > 0 && (
            <button
              type="button"
              onClick={() => {
                setAll(true);
                // The first row that was hidden takes the focus once it is drawn.
                requestAnimationFrame(() => {
                  const rows = list.current?.querySelectorAll<HTMLElement>("li > button");
                  rows?.item(SHORT_LIST_LIMIT)?.focus();
                });
              }}
              className="rounded px-1 text-xs text-neutral-400 hover:text-neutral-100"
            >
              {moreText(hidden)}
            </button>
          )}
          {extra}
        </div>
      )}
    </section>
  );
}

const ROW =
  "flex w-full min-w-0 items-center gap-2 rounded px-1 py-1 text-left text-sm hover:bg-neutral-800/60";

function ItemRow({ item, onOpen }: { item: CardItem; onOpen: () => void }) {
  const Icon = item.kind === "reminder" ? Bell : Calendar;
  const iconTone = item.finished
    ? "text-neutral-600"
    : item.band === "overdue"
      ? "text-red-400"
      : "text-neutral-400";
  const chip = BUCKET_TONES[item.finished ? "later" : item.band].chip;
  return (
    <button type="button" onClick={onOpen} className={ROW}>
      <Icon aria-hidden className={joinClasses("h-3.5 w-3.5 shrink-0", iconTone)} />
      <span
        className={joinClasses(
          "min-w-0 flex-1 truncate",
          item.finished ? "text-neutral-500 line-through" : "text-neutral-200",
        )}
      >
        {item.title}
      </span>
      <span className="shrink-0 text-2xs text-neutral-500">
        {item.kind === "reminder" ? "Reminder" : "Deadline"}
      </span>
      <span
        className={joinClasses("shrink-0 whitespace-nowrap rounded px-1.5 py-0.5 text-2xs", chip)}
      >
        {item.label}
      </span>
    </button>
  );
}

function TaskItemRow({ entry, onOpen }: { entry: CardTask; onOpen: () => void }) {
  const priority = normalizePriority(entry.task.priority);
  const dot = priorityStyles[priority].dot;
  return (
    <button type="button" onClick={onOpen} className={ROW}>
      <span
        aria-hidden
        className={joinClasses(
          "h-3 w-3 shrink-0 rounded-full",
          statusToneStyles[entry.tone].circle,
        )}
      />
      <span className="min-w-0 flex-1 truncate text-neutral-200">{entry.task.title}</span>
      {(priority === "urgent" || priority === "high") && dot && (
        <span aria-hidden className={joinClasses("h-1.5 w-1.5 shrink-0 rounded-full", dot)} />
      )}
      <span className="shrink-0 text-2xs text-neutral-500">{priorityLabels[priority]}</span>
    </button>
  );
}

function TopicRow({ topic, onOpen }: { topic: Topic; onOpen: () => void }) {
  return (
    <button type="button" onClick={onOpen} className={ROW}>
      <MessageSquare aria-hidden className="h-3.5 w-3.5 shrink-0 text-neutral-400" />
      <span className="min-w-0 flex-1 truncate text-neutral-200">{topic.name || "Untitled"}</span>
    </button>
  );
}

export function ProjectCard({ card }: { card: ProjectCardModel }) {
  const navigateTo = useNavigation((s) => s.navigateTo);
  const openProject = useNavigation((s) => s.openProject);
  const project = card.project;
  const name = project ? project.name : "Unassigned";
  const place = (
    section: NavigationTarget["section"],
    open: NavigationTarget["open"],
    targetId?: string,
  ): NavigationTarget =>
    project
      ? { project: "open", id: project.id, section, open, targetId }
      : { project: "close", section, open, targetId };
  const openItem = (item: CardItem) =>
    navigateTo(place(item.kind === "reminder" ? "reminders" : "deadlines", "page", item.id));
  const counts = [
    card.counts.tasks > 0 && countText(card.counts.tasks, "task"),
    card.counts.topics > 0 && countText(card.counts.topics, "topic"),
    card.counts.reminders > 0 && countText(card.counts.reminders, "reminder"),
    card.counts.deadlines > 0 && countText(card.counts.deadlines, "deadline"),
  ].filter(Boolean);
  const attention = card.attention.overdue + card.attention.soon + card.attention.later;
  const [doneOpen, setDoneOpen] = useState(false);

  return (
    <article
      aria-label={name}
      className={joinClasses(
        "flex min-w-0 flex-col gap-3 rounded-xl border p-4",
        project ? "border-neutral-800 bg-raised" : "border-dashed border-neutral-700",
      )}
    >
      <header className="flex min-w-0 items-center gap-3">
        {project ? (
          <ProjectAvatar project={project} size="md" />
        ) : (
          <span className="flex h-7 w-7 shrink-0 items-center justify-center rounded-lg border border-dashed border-neutral-600">
            <Folder aria-hidden className="h-4 w-4 text-neutral-500" />
          </span>
        )}
        <div className="min-w-0 flex-1">
          <h3 className="truncate text-sm font-semibold text-neutral-100" title={name}>
            {name}
          </h3>
          {counts.length > 0 && (
            <p className="truncate text-xs text-neutral-500">{counts.join(" · ")}</p>
          )}
        </div>
        {project && (
          <button
            type="button"
            onClick={() => openProject(project.id)}
            className="flex shrink-0 items-center gap-0.5 rounded px-1.5 py-1 text-xs text-neutral-400 hover:bg-neutral-800 hover:text-neutral-100"
          >
            Open project
            <ChevronRight aria-hidden className="h-3.5 w-3.5" />
          </button>
        )}
      </header>
      {attention > 0 && (
        <div className="flex flex-col gap-1">
          <BandBar counts={card.attention} label="Attention" />
          <p className="text-xs text-neutral-500">
            {card.attention.overdue} overdue · {card.attention.soon} soon · {card.attention.later}{" "}
            later
          </p>
        </div>
      )}
      <ShortList
        title="Needs attention"
        items={card.needsAttention}
        moreText={(n) => `${n} more overdue`}
        row={(item) => <ItemRow item={item} onOpen={() => openItem(item)} />}
      />
      <ShortList
        title="Coming up"
        items={card.comingUp}
        moreText={(n) => `${n} more`}
        row={(item) => <ItemRow item={item} onOpen={() => openItem(item)} />}
      />
      <ShortList
        title={project ? "Top tasks" : "Tasks"}
        items={card.topTasks}
        moreText={(n) => `${n} more`}
        extra={
          project && card.topTasks.length > 0 ? (
            <button
              type="button"
              onClick={() => navigateTo(place("tasks", "section"))}
              className="rounded px-1 text-xs text-neutral-400 hover:text-neutral-100"
            >
              All {countText(card.openCount, "task")}
            </button>
          ) : undefined
        }
        row={(entry) => (
          <TaskItemRow
            entry={entry}
            onOpen={() => navigateTo(place("tasks", "task", entry.task.id))}
          />
        )}
      />
      <ShortList
        title="Topics"
        items={card.topics}
        moreText={(n) => `${n} more`}
        row={(topic) => (
          <TopicRow topic={topic} onOpen={() => navigateTo(place("topics", "page", topic.id))} />
        )}
      />
      {card.finished.length > 0 && (
        <div className="flex flex-col gap-1">
          <button
            type="button"
            aria-expanded={doneOpen}
            onClick={() => setDoneOpen((v) => !v)}
            className="flex items-center gap-1 self-start rounded px-1 text-xs text-neutral-500 hover:text-neutral-200"
          >
            <ChevronRight
              aria-hidden
              className={joinClasses("h-3.5 w-3.5 transition-transform", doneOpen && "rotate-90")}
            />
            Done and dismissed ({card.finished.length})
          </button>
          {doneOpen && (
            <ul className="flex flex-col">
              {card.finished.map((item) => (
                <li key={`${item.kind}:${item.id}`} className="min-w-0">
                  <ItemRow item={item} onOpen={() => openItem(item)} />
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </article>
  );
}
