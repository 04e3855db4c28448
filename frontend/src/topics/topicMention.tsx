import { ReactNodeViewRenderer, type ReactNodeViewProps } from "@tiptap/react";
import { topicMention as storedTopicMention } from "../editor/richtext/inlineNodes";
import { MentionChip, mentionLook, type MentionLook } from "../editor/richtext/MentionChip";
import { buildNavigationTarget, useNavigation } from "../frame/navigation";
import type { Topic } from "./model";
import { useTopic } from "./queries";

const SPEECH_BALLOON = "\u{1F4AC}";

/** `topic` is undefined while it loads and null once it is known to be gone. */
export function topicMentionLook(
  attrs: { name?: unknown },
  topic: Topic | null | undefined,
): MentionLook {
  const stored = typeof attrs.name === "string" ? attrs.name : "";
  return mentionLook("topic-mention", topic?.name || stored, topic === null);
}

export function TopicMentionView({ node }: ReactNodeViewProps) {
  const attrs = node.attrs as { id: string | null; name: unknown };
  const topic = useTopic(attrs.id);
  const navigateTo = useNavigation((s) => s.navigateTo);
  const look = topicMentionLook(attrs, topic.data);
  const open = () => {
    if (!topic.data) return;
    const target = buildNavigationTarget(topic.data.projectId, "topics", "page", topic.data.id);
    if (target) navigateTo(target);
  };
  return (
    <MentionChip
      look={look}
      marker="data-topic-mention"
      goneText="This topic no longer exists"
      onOpen={open}
    >
      {SPEECH_BALLOON} {look.label || "Untitled topic"}
    </MentionChip>
  );
}

/** The stored node with a live view of the topic it names. */
export const topicMention = storedTopicMention.extend({
  addNodeView() {
    return ReactNodeViewRenderer(TopicMentionView);
  },
});
