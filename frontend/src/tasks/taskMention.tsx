import { ReactNodeViewRenderer, type ReactNodeViewProps } from "@tiptap/react";
import { inlineAtom } from "../editor/richtext/inlineNodes";
import { MentionChip, type MentionLook as ChipLook } from "../editor/richtext/MentionChip";
import { buildNavigationTarget, useNavigation } from "../frame/navigation";
import { useAllTasks } from "./queries";
import "./taskMention.css";

const BALLOT = "\u2610";
const BALLOT_CHECKED = "\u2611";

export interface MentionLook extends ChipLook {
  prefix: string;
}

// While the list is still loading a mention counts as live: it must not flash
// as deleted on every start.
export function taskMentionLook(
  attrs: { id: string | null; title: string | null },
  tasks: readonly { id: string; title: string; doneAt: string | null }[] | undefined,
): MentionLook {
  const task = tasks?.find((t) => t.id === attrs.id);
  const orphaned = tasks !== undefined && task === undefined;
  const done = task?.doneAt != null;
  const label = task?.title || attrs.title || "Untitled task";
  const classes = ["task-mention"];
  if (done) classes.push("task-mention--done");
  if (orphaned) classes.push("mention--orphaned");
  return {
    label,
    prefix: `${done ? BALLOT_CHECKED : BALLOT} `,
    className: classes.join(" "),
    title: orphaned ? `${label} (deleted)` : label,
    orphaned,
  };
}

export function TaskMentionView({ node }: ReactNodeViewProps) {
  const tasks = useAllTasks();
  const navigateTo = useNavigation((s) => s.navigateTo);
  const attrs = node.attrs as { id: string | null; title: string | null };
  const look = taskMentionLook(attrs, tasks.data);
  const open = () => {
    const task = tasks.data?.find((t) => t.id === attrs.id);
    const target = buildNavigationTarget(task?.projectId ?? "", "tasks", "task", attrs.id ?? "");
    if (target) navigateTo(target);
  };
  return (
    <MentionChip
      look={look}
      marker="data-task-mention"
      goneText="This task no longer exists"
      onOpen={open}
    >
      {look.prefix}
      {look.label}
    </MentionChip>
  );
}

export const taskMention = inlineAtom({
  name: "taskMention",
  marker: "data-task-mention",
  className: "task-mention",
  attrs: [
    { name: "id", html: "data-id", default: null },
    { name: "title", html: "data-title", default: "Task" },
  ],
  label: (a) => `${BALLOT} ${String(a.title)}`,
}).extend({
  addNodeView() {
    return ReactNodeViewRenderer(TaskMentionView);
  },
});
