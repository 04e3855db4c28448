import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorText } from "../frame/data";
import { useNavigation } from "../frame/navigation";
import { useHeaderSearch } from "../frame/main/headerSlots";
import type { SectionId } from "../frame/navigation";

export interface RefusalHandlers {
  onError: (error: unknown) => void;
  onSuccess: () => void;
}

// A screen hands `handlers` to a mutation call and shows `refusal` under the
// control that made it.
export function useRefusal(): { refusal: string | null; handlers: RefusalHandlers } {
  const [refusal, setRefusal] = useState<string | null>(null);
  const handlers = useMemo<RefusalHandlers>(
    () => ({
      onError: (error) => setRefusal(errorText(error)),
      onSuccess: () => setRefusal(null),
    }),
    [],
  );
  return { refusal, handlers };
}

/**
 * The refusals of the controls of many records at once, each kept by its record's id, for a list
 * whose cards are drawn for one record and then another: `refusals` holds the refused ones' texts,
 * `handlersFor(id)` the handlers of a call made for that record.
 */
export function useRefusals(): {
  refusals: ReadonlyMap<string, string>;
  handlersFor: (id: string) => RefusalHandlers;
} {
  const [refusals, setRefusals] = useState<ReadonlyMap<string, string>>(() => new Map());
  const handlersFor = useCallback(
    (id: string): RefusalHandlers => ({
      onError: (error) => setRefusals((was) => new Map(was).set(id, errorText(error))),
      onSuccess: () =>
        setRefusals((was) => {
          if (!was.has(id)) return was;
          const now = new Map(was);
          now.delete(id);
          return now;
        }),
    }),
    [],
  );
  return { refusals, handlersFor };
}

/**
 * What the cards of a list show of deleting their records, kept by record id rather than in a
 * card, which a search or a scroll may give to another record: the one record asking "Delete?"
 * (`confirming`) and each refused record's refusal. `onDelete(id)` deletes through `remove` and
 * keeps its refusal, or lets it go on success.
 */
export interface CardDeletions {
  confirming: string | null;
  onConfirmingChange: (id: string, confirming: boolean) => void;
  refusals: ReadonlyMap<string, string>;
  onDelete: (id: string) => void;
}

export function useCardDeletions(remove: (id: string) => Promise<unknown>): CardDeletions {
  const [confirming, setConfirming] = useState<string | null>(null);
  const onConfirmingChange = useCallback(
    (id: string, now: boolean) => setConfirming((was) => (now ? id : was === id ? null : was)),
    [],
  );
  const { refusals, handlersFor } = useRefusals();
  const onDelete = useCallback(
    (id: string) => {
      const handlers = handlersFor(id);
      remove(id).then(handlers.onSuccess, handlers.onError);
    },
    [remove, handlersFor],
  );
  return { confirming, onConfirmingChange, refusals, onDelete };
}

/**
 * Scrolls the element given `ref` into view when it is drawn with `flag` set or `flag` comes to be
 * set. `of`, for an element drawn for one record and then another, names the record it shows: a
 * record coming into the element with `flag` already set (moved there by a search) is not scrolled
 * to.
 */
export function useScrollIntoViewWhen<E extends HTMLElement = HTMLElement>(
  flag: boolean,
  of?: string,
) {
  const ref = useRef<E | null>(null);
  const shown = useRef(of);
  useEffect(() => {
    const came = shown.current !== of;
    shown.current = of;
    if (flag && !came) ref.current?.scrollIntoView?.({ block: "nearest" });
  }, [flag, of]);
  return ref;
}

export function useCreateRequest(section: SectionId) {
  const open = useNavigation((s) => s.createRequest === section);
  const startCreate = useNavigation((s) => s.startCreate);
  const endCreate = useNavigation((s) => s.endCreate);
  const start = useCallback(() => startCreate(section), [startCreate, section]);
  const end = useCallback(() => endCreate(), [endCreate]);
  return { open, start, end };
}

export function useSectionSearch(placeholder = "Search…", enabled = true): string {
  const enable = useHeaderSearch((s) => s.enable);
  const disable = useHeaderSearch((s) => s.disable);
  const query = useHeaderSearch((s) => s.query);
  useEffect(() => {
    if (!enabled) return;
    enable(placeholder);
    return () => disable();
  }, [enable, disable, placeholder, enabled]);
  return enabled ? query : "";
}

/**
 * One send at a time. A second Enter or click can come before the first send's pending state has
 * been drawn; `begin()` answers false while a send is on its way and otherwise marks one started;
 * `end()` lets the next one start. A create panel ends a send only on an error: after a success it
 * is leaving, still in the page with its field focused, and takes no second submit.
 */
export function useOneSendAtATime(): { begin: () => boolean; end: () => void } {
  const busy = useRef(false);
  return useMemo(
    () => ({
      begin: () => {
        if (busy.current) return false;
        busy.current = true;
        return true;
      },
      end: () => {
        busy.current = false;
      },
    }),
    [],
  );
}
