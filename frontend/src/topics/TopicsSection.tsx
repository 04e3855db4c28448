import { memo, useCallback, useMemo, useState } from "react";
import { AnimatePresence } from "framer-motion";
import { MessageCircle } from "lucide-react";
import {
  CardButton,
  CreatePanel,
  DeleteCorner,
  EmptyState,
  RefusalText,
  TonePill,
  firstTextLine,
  useCreateRequest,
  useRefusal,
  useScrollIntoViewWhen,
  useOneSendAtATime,
  useSectionSearch,
  QuickAddRow,
  quickAddKeys,
} from "../controls";
import { topicDisplayName } from "../frame/main/displayNames";
import { useNavigation } from "../frame/navigation";
import { SplitView } from "../frame/shared/SplitView";
import { VirtualCardGrid } from "../frame/shared/VirtualCardGrid";
import { PANE_WIDTHS } from "../frame/shared/storedWidth";
import { useNewHeaderAction } from "../frame/main/headerAction";
import type { Topic } from "./model";
import { useCreateTopic, useDeleteTopic, useTopics, type TopicRef } from "./queries";
import { TopicDetail } from "./TopicDetail";

const NO_TOPICS: readonly Topic[] = [];
const topicKey = (topic: Topic) => topic.id;

/** The topics whose name (or "Untitled") holds the search text, in any case. */
export function filterTopics(topics: readonly Topic[], search: string): Topic[] {
  const query = search.toLowerCase();
  if (query === "") return [...topics];
  return topics.filter((topic) => topicDisplayName(topic).toLowerCase().includes(query));
}

/** A project's topics as cards, and the chosen topic beside them. */
export function TopicsSection({ projectId }: { projectId: string }) {
  const search = useSectionSearch("Search topics\u2026");
  const create = useCreateRequest("topics");
  useNewHeaderAction("new-topic", "New topic", create.start);
  const topics = useTopics(projectId).data ?? NO_TOPICS;
  const selectedPageId = useNavigation((s) => s.selectedPageId);
  const deselectPage = useNavigation((s) => s.deselectPage);
  const shown = useMemo(() => filterTopics(topics, search), [topics, search]);
  const open = topics.find((topic) => topic.id === selectedPageId);
  const openId = open?.id;
  const deleteTopic = useDeleteTopic();
  const card = useCallback(
    (topic: Topic) => (
      <TopicCard
        key={topic.id}
        topic={topic}
        projectId={projectId}
        open={topic.id === openId}
        onDelete={deleteTopic}
      />
    ),
    [projectId, openId, deleteTopic],
  );

  return (
    <div className="h-full" data-testid="screen-topics">
      <SplitView
        storageKey={PANE_WIDTHS.topicPanel.key}
        onClose={deselectPage}
        list={(stacked) => (
          <div className="p-6">
            {shown.length === 0 ? (
              <EmptyState message={search !== "" ? "No topics match" : "No topics yet"} />
            ) : (
              <VirtualCardGrid
                items={shown}
                keyOf={topicKey}
                card={card}
                revealKey={openId}
                stacked={stacked}
              />
            )}
          </div>
        )}
        detail={open ? <TopicDetail key={open.id} topic={open} projectId={projectId} /> : undefined}
      />
      <AnimatePresence>
        {create.open && <NewTopicPanel projectId={projectId} onClose={create.end} />}
      </AnimatePresence>
    </div>
  );
}

// Drawn again only when its own topic or openness changes, not on every change of the list. A card
// holds no mutation or store subscription of its own: a long list mounts a screenful of them at
// once.
export const TopicCard = memo(function TopicCard({
  topic,
  projectId,
  open,
  onDelete,
}: {
  topic: Topic;
  projectId: string;
  open: boolean;
  onDelete: (topic: TopicRef) => Promise<void>;
}) {
  const { refusal, handlers } = useRefusal();
  const ref = useScrollIntoViewWhen<HTMLDivElement>(open);
  const label = topicDisplayName(topic);
  const line = useMemo(() => firstTextLine(topic.descriptionNodes), [topic.descriptionNodes]);
  return (
    <div ref={ref}>
      <CardButton
        label={label}
        open={open}
        onOpen={() => useNavigation.getState().selectPage(topic.id)}
        corner={
          <DeleteCorner
            label={label}
            onDelete={() =>
              void onDelete({ id: topic.id, projectId }).then(handlers.onSuccess, handlers.onError)
            }
          />
        }
        below={<RefusalText text={refusal} />}
      >
        <span className="flex items-center gap-2 pr-6">
          <MessageCircle aria-hidden className="h-4 w-4 shrink-0 text-neutral-500" />
          <span className="flex-1" />
          {topic.state === "closed" && <TonePill tone="done" label="Closed" />}
        </span>
        <span className="break-words font-medium">{label}</span>
        {line !== "" && <span className="line-clamp-2 text-xs text-neutral-500">{line}</span>}
      </CardButton>
    </div>
  );
});

export function NewTopicPanel({ projectId, onClose }: { projectId: string; onClose: () => void }) {
  const [name, setName] = useState("");
  const create = useCreateTopic(projectId);
  const sending = useOneSendAtATime();
  const selectPage = useNavigation((s) => s.selectPage);
  const trimmed = name.trim();

  const submit = () => {
    if (trimmed === "" || !sending.begin()) return;
    create.mutate(
      { name: trimmed, description: "" },
      {
        onError: sending.end,
        onSuccess: (topic) => {
          selectPage(topic.id);
          onClose();
        },
      },
    );
  };

  return (
    <CreatePanel onClose={onClose}>
      <QuickAddRow
        className="px-4 py-3"
        icon={<MessageCircle />}
        label="Topic name"
        placeholder="Topic name…"
        value={name}
        onChange={setName}
        onKeyDown={quickAddKeys(submit, onClose)}
        canAdd={trimmed !== ""}
        onAdd={submit}
        busy={create.isPending}
      />
      <div className="flex border-t border-neutral-700 px-4 py-2">
        <span className="flex-1" />
        <span className="text-2xs text-neutral-500">Esc to cancel</span>
      </div>
    </CreatePanel>
  );
}
