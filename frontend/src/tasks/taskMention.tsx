import { useCallback, useState, type MouseEvent } from "react";
import { mergeAttributes, Node } from "@tiptap/core";
import { NodeViewWrapper, ReactNodeViewRenderer, type ReactNodeViewProps } from "@tiptap/react";
import { buildNavigationTarget, useNavigation } from "../frame/navigation";
import { TransientLabel } from "../frame/shared/TransientLabel";
import { useAllTasks } from "./queries";
import "./taskMention.css";

const BALLOT = "\u2610";
const BALLOT_CHECKED = "\u2611";

export interface MentionLook {
  label: string;
  prefix: string;
  className: string;
  title: string;
  orphaned: boolean;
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
  const [notice, setNotice] = useState<{ x: number; y: number } | null>(null);
  const attrs = node.attrs as { id: string | null; title: string | null };
  const look = taskMentionLook(attrs, tasks.data);
  const closeNotice = useCallback(() => setNotice(null), []);

  const click = (event: MouseEvent) => {
    event.preventDefault();
    if (look.orphaned) {
      setNotice({ x: event.clientX, y: event.clientY });
      return;
    }
    const task = tasks.data?.find((t) => t.id === attrs.id);
    const target = buildNavigationTarget(task?.projectId ?? "", "tasks", "task", attrs.id ?? "");
    if (target) navigateTo(target);
  };

  return (
    <NodeViewWrapper
      as="span"
      className={look.className}
      title={look.title}
      onClick={click}
      data-task-mention=""
    >
      {look.prefix}
      {look.label}
      {notice && (
        // The label is portalled, but its clicks still bubble through this span in React.
        <span onClick={(event) => event.stopPropagation()}>
          <TransientLabel
            x={notice.x}
            y={notice.y}
            label="This task no longer exists"
            onClose={closeNotice}
          />
        </span>
      )}
    </NodeViewWrapper>
  );
}

export const taskMention = Node.create({
  name: "taskMention",
  group: "inline",
  inline: true,
  atom: true,
  selectable: true,

  addAttributes() {
    return {
      id: {
        default: null,
        parseHTML: (element) => element.getAttribute("data-id"),
        renderHTML: (attributes) => ({ "data-id": attributes.id }),
      },
      title: {
        default: "Task",
        parseHTML: (element) => element.getAttribute("data-title"),
        renderHTML: (attributes) => ({ "data-title": attributes.title }),
      },
    };
  },

  parseHTML() {
    return [{ tag: "span[data-task-mention]" }];
  },

  renderHTML({ node, HTMLAttributes }) {
    return [
      "span",
      mergeAttributes({ "data-task-mention": "", class: "task-mention" }, HTMLAttributes),
      `${BALLOT} ${node.attrs.title}`,
    ];
  },

  addNodeView() {
    return ReactNodeViewRenderer(TaskMentionView);
  },
});
