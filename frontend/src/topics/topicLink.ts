import { useCallback } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "../frame/bridge";
import { topicsApi } from "./api";
import type { Topic } from "./model";
import type { WikiPage } from "../wiki/model";

/**
 * What a wiki page does when a topic is mentioned in it: the topic gets a link to the page, and
 * the cached topic list shows it. A failed link is left unsaid; the mention stands.
 */
export function useTopicLinkOnMention(
  projectId: string | null,
  contextType: string,
  ownerId: string,
) {
  const client = useQueryClient();
  return useCallback(
    (type: string, attrs: Record<string, unknown>) => {
      if (type !== "topicMention" || contextType !== "wiki" || !projectId || !ownerId) return;
      const topicId = typeof attrs.id === "string" ? attrs.id : "";
      if (topicId === "") return;
      const pages = client.getQueryData<WikiPage[]>(queryKeys.wikiPages(projectId));
      const title = pages?.find((page) => page.id === ownerId)?.title ?? "";
      topicsApi.addLink(topicId, ownerId, "wiki", title).then(
        (link) =>
          client.setQueryData<Topic[]>(queryKeys.topics(projectId), (topics) =>
            topics?.map((topic) =>
              topic.id === topicId ? { ...topic, links: [...(topic.links ?? []), link] } : topic,
            ),
          ),
        () => {},
      );
    },
    [client, projectId, contextType, ownerId],
  );
}
