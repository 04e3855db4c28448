import { useCallback, useState, type MouseEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { mergeAttributes, Node } from "@tiptap/core";
import { NodeViewWrapper, ReactNodeViewRenderer, type ReactNodeViewProps } from "@tiptap/react";
import { useNavigation } from "../frame/navigation";
import { TransientLabel } from "../frame/shared/TransientLabel";
import { DeadlineReferencesPanel } from "./DeadlineReferencesPanel";
import {
  BELL,
  CALENDAR,
  MIDDLE_DOT,
  deadlineMentionLook,
  reminderMentionLook,
  type DeadlineMentionAttrs,
  type ReminderMentionAttrs,
} from "./look";
import { useAllDeadlines, useDueWindows, useReminder } from "./queries";
import "./mentions.css";

interface Point {
  x: number;
  y: number;
}

// Portalled pieces still bubble their clicks through the mention in React: stop them there.
function Detached({ children }: { children: ReactNode }) {
  return <span onClick={(event) => event.stopPropagation()}>{children}</span>;
}

export function DeadlineMentionView({ node }: ReactNodeViewProps) {
  const deadlines = useAllDeadlines();
  const { known } = useDueWindows();
  const [notice, setNotice] = useState<Point | null>(null);
  const [panel, setPanel] = useState<Point | null>(null);
  const closeNotice = useCallback(() => setNotice(null), []);
  const attrs = node.attrs as DeadlineMentionAttrs;
  const look = deadlineMentionLook(attrs, deadlines.data, known?.deadlineDays, new Date());

  const click = (event: MouseEvent) => {
    event.preventDefault();
    const at = { x: event.clientX, y: event.clientY };
    if (look.orphaned) setNotice(at);
    else setPanel(at);
  };

  return (
    <NodeViewWrapper
      as="span"
      className={look.className}
      title={look.title}
      onClick={click}
      data-deadline-mention=""
    >
      <span className="deadline-card__icon">{CALENDAR}</span>
      <span className="deadline-card__name">{look.name}</span>
      <span className="deadline-card__sep">{MIDDLE_DOT}</span>
      <span className="deadline-card__date">{look.date}</span>
      {look.badge && <span className="deadline-card__badge">{look.badge}</span>}
      {notice && (
        <Detached>
          <TransientLabel
            x={notice.x}
            y={notice.y}
            label="This deadline no longer exists"
            onClose={closeNotice}
          />
        </Detached>
      )}
      {panel &&
        attrs.id &&
        createPortal(
          <Detached>
            <div
              className="fixed inset-0 z-[150]"
              data-testid="deadline-references-layer"
              onClick={() => setPanel(null)}
            />
            <div
              className="fixed z-[151] max-h-80 w-72 overflow-hidden rounded-lg border border-neutral-700 bg-raised shadow-lg"
              style={{ left: panel.x, top: panel.y + 6 }}
            >
              <DeadlineReferencesPanel deadlineId={attrs.id} onClose={() => setPanel(null)} />
            </div>
          </Detached>,
          document.body,
        )}
    </NodeViewWrapper>
  );
}

export function ReminderMentionView({ node }: ReactNodeViewProps) {
  const attrs = node.attrs as ReminderMentionAttrs;
  const reminder = useReminder(attrs.id);
  const navigateTo = useNavigation((s) => s.navigateTo);
  const [notice, setNotice] = useState<Point | null>(null);
  const closeNotice = useCallback(() => setNotice(null), []);
  const look = reminderMentionLook(attrs, reminder.data, new Date());

  const click = (event: MouseEvent) => {
    event.preventDefault();
    if (look.orphaned) {
      setNotice({ x: event.clientX, y: event.clientY });
      return;
    }
    if (attrs.id)
      navigateTo({ project: "keep", section: "reminders", open: "page", targetId: attrs.id });
  };

  return (
    <NodeViewWrapper
      as="span"
      className={look.className}
      title={look.title}
      onClick={click}
      data-reminder-mention=""
    >
      <span className="reminder-card__icon">{look.icon}</span>
      <span className="reminder-card__msg">{look.message}</span>
      <span className="reminder-card__sep">{MIDDLE_DOT}</span>
      <span className="reminder-card__time">{look.time}</span>
      {notice && (
        <Detached>
          <TransientLabel
            x={notice.x}
            y={notice.y}
            label="This reminder no longer exists"
            onClose={closeNotice}
          />
        </Detached>
      )}
    </NodeViewWrapper>
  );
}

function dataAttribute(name: string, fallback: unknown) {
  return {
    default: fallback,
    parseHTML: (element: HTMLElement) => element.getAttribute(`data-${name}`) ?? fallback,
    renderHTML: (attributes: Record<string, unknown>) => ({
      [`data-${name}`]: attributes[camel(name)],
    }),
  };
}

function camel(name: string): string {
  return name.replace(/-(\w)/g, (_m, c: string) => c.toUpperCase());
}

export const deadlineMention = Node.create({
  name: "deadlineMention",
  group: "inline",
  inline: true,
  atom: true,
  selectable: true,

  addAttributes() {
    return {
      id: dataAttribute("id", null),
      name: dataAttribute("name", "Deadline"),
      date: dataAttribute("date", ""),
    };
  },

  parseHTML() {
    return [{ tag: "span[data-deadline-mention]" }];
  },

  renderHTML({ node, HTMLAttributes }) {
    return [
      "span",
      mergeAttributes({ "data-deadline-mention": "", class: "deadline-card" }, HTMLAttributes),
      `${CALENDAR} ${node.attrs.name} ${MIDDLE_DOT} ${node.attrs.date}`,
    ];
  },

  addNodeView() {
    return ReactNodeViewRenderer(DeadlineMentionView);
  },
});

export const reminderMention = Node.create({
  name: "reminderMention",
  group: "inline",
  inline: true,
  atom: true,
  selectable: true,

  addAttributes() {
    return {
      id: dataAttribute("id", null),
      message: dataAttribute("message", "Reminder"),
      triggerAt: dataAttribute("trigger-at", ""),
      dismissed: {
        default: false,
        parseHTML: (element: HTMLElement) => element.getAttribute("data-dismissed") === "true",
        renderHTML: (attributes: Record<string, unknown>) => ({
          "data-dismissed": attributes.dismissed === true ? "true" : "false",
        }),
      },
    };
  },

  parseHTML() {
    return [{ tag: "span[data-reminder-mention]" }];
  },

  renderHTML({ node, HTMLAttributes }) {
    return [
      "span",
      mergeAttributes({ "data-reminder-mention": "", class: "reminder-card" }, HTMLAttributes),
      `${BELL} ${node.attrs.message} ${MIDDLE_DOT} ${node.attrs.triggerAt}`,
    ];
  },

  addNodeView() {
    return ReactNodeViewRenderer(ReminderMentionView);
  },
});
