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
  useRefusals,
  useScrollIntoViewWhen,
  useOneSendAtATime,
  useSectionSearch,
  QuickAddRow,
  quickAddKeys,
} from "../controls";
import { topicDisplayName } from "../frame/main/displayNames";
import { useNavigation } from "../frame/navigation";
import { SplitView } from "../frame/shared/SplitView";
import { usePlaceKeyedCards, useCardShown, type CardShown } from "../frame/shared/placeKeyedCards";
import { VirtualCardGrid } from "../frame/shared/VirtualCardGrid";
import { PANE_WIDTHS } from "../frame/shared/storedWidth";
import { useNewHeaderAction } from "../frame/main/headerAction";
import { LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import type { Topic } from "./model";
import { useCreateTopic, useDeleteTopic, useTopics, type TopicRef } from "./queries";
import { TopicDetail } from "./TopicDetail";

const NO_TOPICS: readonly Topic[] = [];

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
  const topicsRead = useTopics(projectId);
  const topics = topicsRead.data ?? NO_TOPICS;
  const loaded = loadedOf(topicsRead);
  const selectedPageId = useNavigation((s) => s.selectedPageId);
  const deselectPage = useNavigation((s) => s.deselectPage);
  const shown = useMemo(() => filterTopics(topics, search), [topics, search]);
  const open = topics.find((topic) => topic.id === selectedPageId);
  const openId = open?.id;

  // What a card shows of a deletion belongs to its topic, not to the card, which a search may give
  // to another topic: the topic asking "Delete?" and each refused topic's refusal are kept here.
  const [confirming, setConfirming] = useState<string | null>(null);
  const onConfirmingChange = useCallback(
    (id: string, now: boolean) => setConfirming((was) => (now ? id : was === id ? null : was)),
    [],
  );
  const { refusals, handlersFor } = useRefusals();
  const deleteTopic = useDeleteTopic();
  const onDelete = useCallback(
    (topic: TopicRef) => {
      const handlers = handlersFor(topic.id);
      void deleteTopic(topic).then(handlers.onSuccess, handlers.onError);
    },
    [deleteTopic, handlersFor],
  );
  const draw = useCallback(
    (topic: Topic, onShown: CardShown) => (
      <TopicCard
        topic={topic}
        projectId={projectId}
        open={topic.id === openId}
        confirming={topic.id === confirming}
        refusal={refusals.get(topic.id)}
        onConfirmingChange={onConfirmingChange}
        onDelete={onDelete}
        onShown={onShown}
      />
    ),
    [projectId, openId, confirming, refusals, onConfirmingChange, onDelete],
  );
  const cards = usePlaceKeyedCards(shown, draw);
  const revealKey = open && shown.includes(open) ? cards.keyOf(open) : undefined;

  return (
    <div className="h-full" data-testid="screen-topics">
      <SplitView
        storageKey={PANE_WIDTHS.topicPanel.key}
        onClose={deselectPage}
        list={(stacked) => (
          <div className="p-6" {...cards.focus}>
            {loaded.state === "failed" ? (
              <LoadedFailure loaded={loaded} title="Couldn't load the topics" />
            ) : loaded.state === "loading" ? null : shown.length === 0 ? (
              <EmptyState message={search !== "" ? "No topics match" : "No topics yet"} />
            ) : (
              <VirtualCardGrid
                items={shown}
                keyOf={cards.keyOf}
                card={cards.card}
                revealKey={revealKey}
                revealId={openId}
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

// Drawn again only when its own topic, openness or deletion state changes, not on every change of
// the list. A card is drawn for one topic and then another as the list changes, so it holds nothing
// of its topic itself, nor any mutation or store subscription: a long list mounts a screenful of
// them at once.
export const TopicCard = memo(function TopicCard({
  topic,
  projectId,
  open,
  confirming,
  refusal,
  onConfirmingChange,
  onDelete,
  onShown,
}: {
  topic: Topic;
  projectId: string;
  open: boolean;
  confirming: boolean;
  refusal: string | undefined;
  onConfirmingChange: (id: string, confirming: boolean) => void;
  onDelete: (topic: TopicRef) => void;
  onShown?: CardShown;
}) {
  const ref = useScrollIntoViewWhen<HTMLDivElement>(open, topic.id);
  useCardShown(() => ref.current, topic.id, onShown);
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
            confirming={confirming}
            onConfirmingChange={(now) => onConfirmingChange(topic.id, now)}
            onDelete={() => onDelete({ id: topic.id, projectId })}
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
