import { ReactNodeViewRenderer, type ReactNodeViewProps } from "@tiptap/react";
import { meetingMention as storedMeetingMention } from "../editor/richtext/inlineNodes";
import { MentionChip, mentionLook, type MentionLook } from "../editor/richtext/MentionChip";
import { buildNavigationTarget, useNavigation } from "../frame/navigation";
import type { MeetingNote } from "./model";
import { useMeeting } from "./queries";

const CALENDAR = "\u{1F4C5}";

/** `note` is undefined while it loads and null once it is known to be gone. */
export function meetingMentionLook(
  attrs: { title?: unknown },
  note: MeetingNote | null | undefined,
): MentionLook {
  const stored = typeof attrs.title === "string" ? attrs.title : "";
  // A loaded note's title is shown as it is, even empty.
  return mentionLook("meeting-mention", note ? note.title : stored, note === null);
}

export function MeetingMentionView({ node }: ReactNodeViewProps) {
  const attrs = node.attrs as { id: string | null; title: unknown };
  const note = useMeeting(attrs.id);
  const navigateTo = useNavigation((s) => s.navigateTo);
  const look = meetingMentionLook(attrs, note.data);
  const open = () => {
    if (!note.data) return;
    const target = buildNavigationTarget(note.data.projectId, "meetings", "page", note.data.id);
    if (target) navigateTo(target);
  };
  return (
    <MentionChip
      look={look}
      marker="data-meeting-mention"
      goneText="This meeting no longer exists"
      onOpen={open}
    >
      {CALENDAR} {look.label}
    </MentionChip>
  );
}

/** The stored node with a live view of the note it names. */
export const meetingMention = storedMeetingMention.extend({
  addNodeView() {
    return ReactNodeViewRenderer(MeetingMentionView);
  },
});
