import { TopicsSection } from "./TopicsSection";
import { queryKeys } from "../frame/bridge";
import { registerProjectScreen } from "../frame/main/screens";
import { withRecord } from "../frame/shared/records";
import { registerMentionEffect, registerRichTextNode, registerSlashList } from "../editor";
import { topicsApi } from "./api";
import type { Topic } from "./model";
import { useTopics } from "./queries";
import { useTopicLinkOnMention } from "./topicLink";
import { topicMention } from "./topicMention";

const topicLink = (topic: { id: string; name: string }) => ({
  node: "topicMention",
  attrs: { id: topic.id, name: topic.name },
});

export function registerTopics(): void {
  registerRichTextNode(topicMention);
  registerSlashList<Topic>("topic", {
    useRecords: (projectId) => useTopics(projectId).data,
    mention: topicLink,
    create: async (client, projectId) => {
      const topic = await topicsApi.create(projectId, "New Topic", "");
      client.setQueryData<Topic[]>(queryKeys.topics(projectId), (all) =>
        all === undefined ? all : withRecord(all, topic),
      );
      return topicLink(topic);
    },
  });
  registerMentionEffect("topicLink", useTopicLinkOnMention);
  registerProjectScreen("topics", TopicsSection);
}
