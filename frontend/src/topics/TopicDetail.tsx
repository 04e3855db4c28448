import { useEffect, useRef, useState } from "react";
import { ChevronDown, MessageSquare, Plus } from "lucide-react";
import { TonePill, type PillTone } from "../controls";
import { useSaveTracker } from "../frame/data";
import { joinClasses } from "../frame/shared/classes";
import { focusAfterRemoval } from "../frame/shared/focusAfterRemoval";
import { LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import { useTitleRegain } from "../frame/shared/titleFocus";
import { formatMessageTime, lastMessages, messagePreviewLine } from "./messages";
import { questionCount, type Thread, type Topic, type TopicState } from "./model";
import {
  useCloseTopic,
  useCreateThread,
  useMessages,
  useReopenTopic,
  useSetTopicResolution,
  useThreads,
  useUpdateTopic,
} from "./queries";
import { ThreadPanel } from "./ThreadPanel";
import { TopicDescriptionEditor } from "./TopicDescriptionEditor";

export const PREVIEW_MESSAGES = 5;

const STATE_LOOKS: Record<
  TopicState,
  { tone: PillTone; label: string; title: string; resolution: string }
> = {
  open: {
    tone: "todo",
    label: "Open",
    title: "Open \u2014 close this topic",
    resolution: "border-transparent bg-neutral-800 text-neutral-200",
  },
  closed: {
    tone: "done",
    label: "Closed",
    title: "Closed \u2014 reopen this topic",
    resolution: "border-emerald-800/70 bg-emerald-950/60 text-emerald-100",
  },
};

const LABEL = "mb-1.5 text-2xs font-semibold uppercase tracking-wider text-neutral-500";
const TITLE_LOOK = "text-3xl font-semibold tracking-tight text-neutral-50";

export const threadLabel = (thread: Thread) =>
  thread.name === "" ? "Untitled thread" : thread.name;

/** The chosen topic: its name and state, description, resolution, threads and questions. */
export function TopicDetail({ topic, projectId }: { topic: Topic; projectId: string }) {
  const [editing, setEditing] = useState<"none" | "name" | "resolution">("none");
  const [typedName, setTypedName] = useState(topic.name);
  const [typedResolution, setTypedResolution] = useState(topic.resolution);
  const [openThread, setOpenThread] = useState<Thread | null>(null);
  const [newThread, setNewThread] = useState<string | null>(null);
  const nameMarker = useSaveTracker();
  const resolutionMarker = useSaveTracker();
  const update = useUpdateTopic();
  const close = useCloseTopic();
  const reopen = useReopenTopic();
  const setResolution = useSetTopicResolution();
  const createThread = useCreateThread();
  // A quick second Enter or click on Create makes no second thread.
  const creatingThread = useRef(false);
  const threadsRead = useThreads(topic.id);
  const threads = threadsRead.data ?? [];
  const threadsLoaded = loadedOf(threadsRead);
  const look = STATE_LOOKS[topic.state];
  const shownName = useTitleRegain<HTMLButtonElement>(editing === "name");

  useEffect(() => {
    if (editing !== "name") setTypedName(topic.name);
  }, [editing, topic.name]);
  const editingNow = useRef(editing);
  editingNow.current = editing;
  useEffect(() => {
    if (editingNow.current !== "resolution") setTypedResolution(topic.resolution);
  }, [topic.resolution]);

  const commitName = (byKey = false) => {
    if (byKey) shownName.byKey();
    nameMarker.saved();
    setEditing("none");
    const name = typedName.trim();
    if (name !== "" && name !== topic.name) {
      update.mutate({ id: topic.id, name, description: topic.description, projectId });
    } else {
      setTypedName(topic.name);
    }
  };

  const toggleState = () => {
    if (topic.state === "open")
      // The typed text is the resolution: a blur that saves it may still be on its way.
      close.mutate({ id: topic.id, projectId, resolution: typedResolution });
    else reopen.mutate({ id: topic.id, projectId });
  };

  const startThread = () => {
    const name = (newThread ?? "").trim();
    if (name === "" || creatingThread.current) return;
    creatingThread.current = true;
    createThread.mutate(
      { topicId: topic.id, name },
      {
        onSettled: () => {
          creatingThread.current = false;
        },
        onSuccess: (thread) => {
          setNewThread(null);
          setOpenThread(thread);
        },
      },
    );
  };

  const shownThread = openThread
    ? (threads.find((thread) => thread.id === openThread.id) ?? openThread)
    : null;
  const questions = questionCount(topic);
  const newThreadButton = useRef<HTMLButtonElement>(null);
  const openButtonOf = (row: Element | null | undefined) =>
    row?.querySelector<HTMLElement>("[data-thread-open]");
  const rowOf = (id: string) => document.querySelector(`[data-thread-row="${CSS.escape(id)}"]`);
  // A deleted thread's row goes once the list is read again: the focus moves on to the next
  // thread, the one before, or New thread.
  const threadDeleted = (id: string) => {
    const row = rowOf(id);
    const next = row?.nextElementSibling ?? row?.previousElementSibling;
    setOpenThread(null);
    focusAfterRemoval(row, () => [openButtonOf(next), newThreadButton.current]);
  };

  return (
    <>
      <div className="h-full min-h-0 overflow-y-auto" data-testid="topic-detail">
        <div className="flex flex-col gap-6 p-8">
          <div className="flex items-start gap-3">
            <div className="min-w-0 flex-1">
              {editing === "name" ? (
                <input
                  autoFocus
                  dir="auto"
                  aria-label="Topic name"
                  value={typedName}
                  className={joinClasses(TITLE_LOOK, "w-full bg-transparent focus:outline-none")}
                  onChange={(event) => {
                    setTypedName(event.target.value);
                    nameMarker.changed();
                  }}
                  onBlur={() => commitName()}
                  onKeyDown={(event) => {
                    if (event.key === "Enter" || event.key === "Escape") {
                      event.preventDefault();
                      commitName(true);
                    }
                  }}
                />
              ) : (
                <h1
                  className={joinClasses(
                    TITLE_LOOK,
                    "cursor-text break-words hover:text-neutral-200",
                  )}
                  onClick={() => setEditing("name")}
                >
                  <button
                    ref={shownName.ref}
                    type="button"
                    dir="auto"
                    className="w-full cursor-text rounded text-start"
                  >
                    {topic.name === "" ? "Untitled" : topic.name}
                  </button>
                </h1>
              )}
            </div>
            <button
              type="button"
              title={look.title}
              aria-label={look.title}
              onClick={toggleState}
              className="mt-2 shrink-0 rounded-full"
            >
              <TonePill tone={look.tone} label={look.label} />
            </button>
          </div>

          <section>
            <h2 className={LABEL}>Description</h2>
            <TopicDescriptionEditor
              key={topic.id}
              topicId={topic.id}
              projectId={projectId}
              nodes={topic.descriptionNodes}
            />
          </section>

          <section>
            <h2 className={LABEL}>Resolution</h2>
            <textarea
              rows={3}
              dir="auto"
              aria-label="Resolution"
              placeholder="No resolution yet — add the conclusion here once this is settled…"
              value={typedResolution}
              className={joinClasses(
                "w-full resize-none rounded-md border px-3 py-2 text-sm placeholder:text-neutral-500 focus:outline-none focus:ring-1 focus:ring-edge",
                look.resolution,
              )}
              onFocus={() => setEditing("resolution")}
              onChange={(event) => {
                setTypedResolution(event.target.value);
                resolutionMarker.changed();
              }}
              onBlur={() => {
                resolutionMarker.saved();
                setEditing("none");
                if (typedResolution !== topic.resolution)
                  setResolution.mutate({ id: topic.id, projectId, resolution: typedResolution });
              }}
            />
          </section>

          <section>
            <div className="mb-1.5 flex items-center gap-2">
              <h2 className={joinClasses(LABEL, "mb-0")}>Threads</h2>
              <button
                ref={newThreadButton}
                type="button"
                title="New thread"
                aria-label="New thread"
                onClick={() => setNewThread((typed) => typed ?? "")}
                className="rounded p-0.5 text-neutral-500 hover:bg-neutral-800 hover:text-neutral-200"
              >
                <Plus aria-hidden className="h-3.5 w-3.5" />
              </button>
            </div>
            {threadsLoaded.state === "failed" && (
              <LoadedFailure loaded={threadsLoaded} title="Couldn't load the threads" />
            )}
            {threadsLoaded.state === "ready" && threads.length === 0 && newThread === null && (
              <p className="text-sm italic text-neutral-500">
                No threads yet. Threads are discussion spaces within this topic.
              </p>
            )}
            <div className="flex flex-col gap-1">
              {threads.map((thread) => (
                <ThreadRow key={thread.id} thread={thread} onOpen={() => setOpenThread(thread)} />
              ))}
            </div>
            {newThread !== null && (
              <div className="mt-2 flex items-center gap-2">
                <input
                  autoFocus
                  dir="auto"
                  aria-label="Thread name"
                  placeholder="Thread name…"
                  value={newThread}
                  onChange={(event) => setNewThread(event.target.value)}
                  onKeyDown={(event) => {
                    if (event.key === "Enter") {
                      event.preventDefault();
                      startThread();
                    } else if (event.key === "Escape") {
                      event.preventDefault();
                      setNewThread(null);
                    }
                  }}
                  className="min-w-0 flex-1 rounded-md bg-neutral-800 px-3 py-1.5 text-sm placeholder:text-neutral-500 focus:outline-none focus:ring-1 focus:ring-edge"
                />
                <button
                  type="button"
                  disabled={newThread.trim() === "" || createThread.isPending}
                  onClick={startThread}
                  className="rounded-md bg-primary px-3 py-1.5 text-xs font-medium text-primary-foreground disabled:opacity-50"
                >
                  Create
                </button>
              </div>
            )}
          </section>

          {topic.nodes.length > 0 && (
            <section>
              <h2 className={LABEL}>{`Questions (${questions})`}</h2>
              <p className="text-sm italic text-neutral-500">
                Question rendering coming in the next milestone.
              </p>
            </section>
          )}
        </div>
      </div>
      {shownThread && (
        <ThreadPanel
          key={shownThread.id}
          thread={shownThread}
          projectId={projectId}
          onClose={() => setOpenThread(null)}
          onDeleted={() => threadDeleted(shownThread.id)}
          returnFocus={() => openButtonOf(rowOf(shownThread.id))}
        />
      )}
    </>
  );
}

export function ThreadRow({ thread, onOpen }: { thread: Thread; onOpen: () => void }) {
  const [shown, setShown] = useState(true);
  const label = threadLabel(thread);
  return (
    <div data-thread-row={thread.id}>
      <div className="group flex items-center gap-1">
        <button
          type="button"
          aria-expanded={shown}
          aria-label={shown ? `Hide ${label}'s latest messages` : `Show ${label}'s latest messages`}
          onClick={() => setShown((value) => !value)}
          className="rounded p-1 text-neutral-500 hover:bg-neutral-800 hover:text-neutral-200"
        >
          <ChevronDown
            aria-hidden
            className={joinClasses("h-3.5 w-3.5 transition-transform", !shown && "-rotate-90")}
          />
        </button>
        <button
          type="button"
          data-thread-open
          onClick={onOpen}
          className="flex min-w-0 flex-1 items-center gap-2 rounded-md px-2 py-1 text-left text-sm hover:bg-neutral-800/60"
        >
          <MessageSquare aria-hidden className="h-4 w-4 shrink-0 text-neutral-500" />
          <span className="min-w-0 flex-1 truncate">{label}</span>
          <span className="shrink-0 text-xs text-neutral-500 opacity-0 group-hover:opacity-100">
            Open →
          </span>
        </button>
      </div>
      {shown && <ThreadPreview thread={thread} onOpen={onOpen} />}
    </div>
  );
}

export function ThreadPreview({ thread, onOpen }: { thread: Thread; onOpen: () => void }) {
  const messages = useMessages(thread.id);
  const loaded = loadedOf(messages);
  if (loaded.state === "failed")
    return (
      <LoadedFailure loaded={loaded} title="Couldn't load the messages" className="ml-6 px-2" />
    );
  if (!messages.isSuccess) return null;
  const { shown, earlier } = lastMessages(messages.data, PREVIEW_MESSAGES);
  return (
    <button
      type="button"
      onClick={onOpen}
      data-testid="thread-preview"
      className="ml-6 flex w-[calc(100%-1.5rem)] min-w-0 flex-col gap-0.5 rounded-md px-2 py-1 text-left text-xs hover:bg-neutral-800/40"
    >
      {messages.data.length === 0 && (
        <span className="italic text-neutral-500">No messages yet</span>
      )}
      {earlier > 0 && <span className="text-neutral-500">{`${earlier} earlier`}</span>}
      {shown.map((message) => (
        <span key={message.id} className="flex min-w-0 gap-2">
          <span className="shrink-0 text-neutral-500">{formatMessageTime(message.createdAt)}</span>
          <span className="min-w-0 truncate text-neutral-400">
            {messagePreviewLine(message.body)}
          </span>
        </span>
      ))}
    </button>
  );
}
