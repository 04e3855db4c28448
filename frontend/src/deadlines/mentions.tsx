import { useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { ReactNodeViewRenderer, type ReactNodeViewProps } from "@tiptap/react";
import { inlineAtom } from "../editor/richtext/inlineNodes";
import { Detached, MentionChip } from "../editor/richtext/MentionChip";
import { useNavigation } from "../frame/navigation";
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

export function DeadlineMentionView({ node }: ReactNodeViewProps) {
  const deadlines = useAllDeadlines();
  const { known } = useDueWindows();
  const [panel, setPanel] = useState<Point | null>(null);
  const attrs = node.attrs as DeadlineMentionAttrs;
  const look = deadlineMentionLook(attrs, deadlines.data, known?.deadlineDays, new Date());
  let references: ReactNode = null;
  if (panel && attrs.id)
    references = createPortal(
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
    );

  return (
    <MentionChip
      look={look}
      marker="data-deadline-mention"
      goneText="This deadline no longer exists"
      onOpen={setPanel}
    >
      <span className="deadline-card__icon">{CALENDAR}</span>
      <span className="deadline-card__name">{look.name}</span>
      <span className="deadline-card__sep">{MIDDLE_DOT}</span>
      <span className="deadline-card__date">{look.date}</span>
      {look.badge && <span className="deadline-card__badge">{look.badge}</span>}
      {references}
    </MentionChip>
  );
}

export function ReminderMentionView({ node }: ReactNodeViewProps) {
  const attrs = node.attrs as ReminderMentionAttrs;
  const reminder = useReminder(attrs.id);
  const navigateTo = useNavigation((s) => s.navigateTo);
  const look = reminderMentionLook(attrs, reminder.data, new Date());
  const open = () => {
    if (attrs.id)
      navigateTo({ project: "keep", section: "reminders", open: "page", targetId: attrs.id });
  };

  return (
    <MentionChip
      look={look}
      marker="data-reminder-mention"
      goneText="This reminder no longer exists"
      onOpen={open}
    >
      <span className="reminder-card__icon">{look.icon}</span>
      <span className="reminder-card__msg">{look.message}</span>
      <span className="reminder-card__sep">{MIDDLE_DOT}</span>
      <span className="reminder-card__time">{look.time}</span>
    </MentionChip>
  );
}

export const deadlineMention = inlineAtom({
  name: "deadlineMention",
  marker: "data-deadline-mention",
  className: "deadline-card",
  attrs: [
    { name: "id", html: "data-id", default: null },
    { name: "name", html: "data-name", default: "Deadline" },
    { name: "date", html: "data-date", default: "" },
  ],
  label: (a) => `${CALENDAR} ${String(a.name)} ${MIDDLE_DOT} ${String(a.date)}`,
}).extend({
  addNodeView() {
    return ReactNodeViewRenderer(DeadlineMentionView);
  },
});

export const reminderMention = inlineAtom({
  name: "reminderMention",
  marker: "data-reminder-mention",
  className: "reminder-card",
  attrs: [
    { name: "id", html: "data-id", default: null },
    { name: "message", html: "data-message", default: "Reminder" },
    { name: "triggerAt", html: "data-trigger-at", default: "" },
    { name: "dismissed", html: "data-dismissed", default: false, kind: "flag" },
  ],
  label: (a) => `${BELL} ${String(a.message)} ${MIDDLE_DOT} ${String(a.triggerAt)}`,
}).extend({
  addNodeView() {
    return ReactNodeViewRenderer(ReminderMentionView);
  },
});
