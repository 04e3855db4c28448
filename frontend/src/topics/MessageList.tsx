import { memo, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useVirtualizer, type Range } from "@tanstack/react-virtual";
import { Trash2 } from "lucide-react";
import { rangeReachingFocus, scrollParent } from "../frame/shared/virtualRange";
import { MessageBody } from "./MessageBody";
import { formatMessageTime } from "./messages";
import type { Message } from "./model";

// Up to this many messages a thread is drawn whole; a longer one draws only the messages near the
// visible part of its list, the rest being room of the height they take.
export const VIRTUAL_THREAD_FROM = 100;

// The room between two messages (the list's `gap-4`), and a message's height before it is drawn.
const GAP = 16;
const ESTIMATE = 64;

// How far (in messages) the drawn ones stretch to keep the focused message drawn.
const FOCUS_REACH = 40;

/**
 * A thread's messages, oldest first, drawn inside the element that scrolls them, which must stay
 * the same element while the list is mounted.
 */
export function MessageList({
  messages,
  onDelete,
}: {
  messages: readonly Message[];
  onDelete: (id: string) => void;
}) {
  if (messages.length < VIRTUAL_THREAD_FROM)
    return (
      <ol className="flex flex-col gap-4">
        {messages.map((message) => (
          <MessageItem key={message.id} message={message} onDelete={onDelete} />
        ))}
      </ol>
    );
  return <LongMessageList messages={messages} onDelete={onDelete} />;
}

function LongMessageList({
  messages,
  onDelete,
}: {
  messages: readonly Message[];
  onDelete: (id: string) => void;
}) {
  const holder = useRef<HTMLDivElement>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  // Where the messages start within the list's content (below its padding).
  const [margin, setMargin] = useState(0);
  const focusedId = useRef<string | null>(null);
  const indexOfId = useMemo(
    () => new Map(messages.map((message, index) => [message.id, index])),
    [messages],
  );
  const indexOf = useRef(indexOfId);
  indexOf.current = indexOfId;

  useLayoutEffect(() => {
    const element = holder.current;
    if (!element) return;
    const pane = scrollParent(element);
    if (pane !== scroller) setScroller(pane);
    if (!pane) return;
    const top =
      element.getBoundingClientRect().top - pane.getBoundingClientRect().top + pane.scrollTop;
    if (Math.abs(top - margin) > 0.5) setMargin(top);
  }, [scroller, margin]);

  const virtualizer = useVirtualizer<HTMLElement, HTMLLIElement>({
    count: messages.length,
    getScrollElement: () => scroller,
    estimateSize: () => ESTIMATE,
    getItemKey: (index) => messages[index].id,
    gap: GAP,
    overscan: 4,
    scrollMargin: margin,
    rangeExtractor: (range: Range) =>
      rangeReachingFocus(
        range,
        focusedId.current === null ? undefined : indexOf.current.get(focusedId.current),
        FOCUS_REACH,
      ),
  });

  const items = virtualizer.getVirtualItems();
  const top = items.length > 0 ? items[0].start - margin : 0;
  return (
    <div
      ref={holder}
      className="relative"
      style={{ height: virtualizer.getTotalSize() }}
      onFocus={(event) => {
        focusedId.current =
          (event.target as Element).closest("[data-message]")?.getAttribute("data-message") ?? null;
      }}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null))
          focusedId.current = null;
      }}
    >
      <ol className="absolute inset-x-0 flex flex-col gap-4" style={{ top }}>
        {items.map((item) => (
          <MessageItem
            key={item.key}
            message={messages[item.index]}
            onDelete={onDelete}
            measure={virtualizer.measureElement}
            index={item.index}
            count={messages.length}
          />
        ))}
      </ol>
    </div>
  );
}

const MessageItem = memo(function MessageItem({
  message,
  onDelete,
  measure,
  index,
  count,
}: {
  message: Message;
  onDelete: (id: string) => void;
  measure?: (element: HTMLLIElement | null) => void;
  index?: number;
  count?: number;
}) {
  return (
    <li
      ref={measure}
      data-index={index}
      aria-posinset={index === undefined ? undefined : index + 1}
      aria-setsize={count}
      className="group flex items-start gap-2"
      data-message={message.id}
    >
      <div className="min-w-0 flex-1">
        {message.author !== undefined && (
          <p className="text-2xs font-medium text-neutral-300">{message.author}</p>
        )}
        <MessageBody body={message.body} />
        <p className="text-2xs text-neutral-500">{formatMessageTime(message.createdAt)}</p>
      </div>
      <button
        type="button"
        title="Delete message"
        aria-label="Delete message"
        className="shrink-0 rounded p-1 text-neutral-500 opacity-0 hover:text-red-400 focus:opacity-100 group-hover:opacity-100"
        onClick={() => onDelete(message.id)}
      >
        <Trash2 className="h-3.5 w-3.5" />
      </button>
    </li>
  );
});
