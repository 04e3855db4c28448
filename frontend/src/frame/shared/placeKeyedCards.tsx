import {
  Fragment,
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
  type ReactNode,
} from "react";
import { VirtualCardGrid } from "./VirtualCardGrid";

/**
 * How a card drawn by `usePlaceKeyedCards` tells of itself: the element holding all of it that can
 * take the focus and the id of the record it shows, whenever that changes, and the element with
 * null when the card goes.
 */
export type CardShown = (element: Element, id: string | null) => void;

/**
 * Tells `onShown` of the card's element (as `element` finds it once drawn) and the id it shows,
 * and of its leaving.
 */
export function useCardShown(
  element: () => Element | null | undefined,
  id: string,
  onShown: CardShown | undefined,
) {
  const find = useRef(element);
  find.current = element;
  useLayoutEffect(() => {
    const at = find.current();
    if (!at || !onShown) return;
    onShown(at, id);
    return () => onShown(at, null);
  }, [id, onShown]);
}

// Where the focus is within a card, as the child indexes leading from the card's element to it.
function pathTo(holder: Element, target: Element): number[] {
  const path: number[] = [];
  for (let at = target; at !== holder && at.parentElement; at = at.parentElement)
    path.unshift([...at.parentElement.children].indexOf(at));
  return path;
}

function follow(holder: Element, path: readonly number[]): Element | null {
  let at: Element | undefined = holder;
  for (const index of path) at = at?.children[index];
  return at ?? null;
}

const FOCUSABLE = "button, [href], input, textarea, select, [tabindex]";

/**
 * The cards of one list of records, each keyed by its place in the list, so that a search or a
 * change of the list draws the records now there into the cards already drawn rather than
 * building every card anew. A card so drawn holds no state of its own about its record: whatever
 * belongs to a record lives with the list, by id.
 *
 * The focus still goes with its record, as it would with a card of its own: when the card holding
 * the focus comes to show another record, or goes as the list comes to end before it, the focus
 * moves to the same place in the card now showing the one it was on (or to that card's first
 * control, if the place is gone), or leaves when that one is no longer drawn. `draw` draws a
 * record's card, handing `onShown` on to it (`useCardShown`); `keyOf` and `card` go to the grid,
 * and `focus` on an element holding the list's cards.
 */
export function usePlaceKeyedCards<T>(
  items: readonly T[],
  draw: (item: T, onShown: CardShown) => ReactNode,
) {
  const placeOf = useMemo(() => new Map(items.map((item, at) => [item, at])), [items]);
  const keyOf = useCallback((item: T) => String(placeOf.get(item)), [placeOf]);
  // Each drawn card's element and the record it shows, and where the focus is, if on a card.
  const [elements] = useState(() => new Map<Element, string>());
  const focused = useRef<{ id: string; path: number[]; element: Element } | null>(null);
  const shown = useCallback<CardShown>(
    (element, id) => {
      if (id === null) elements.delete(element);
      else elements.set(element, id);
    },
    [elements],
  );
  const card = useCallback(
    (item: T) => <Fragment key={placeOf.get(item)}>{draw(item, shown)}</Fragment>,
    [placeOf, draw, shown],
  );

  const holderOf = useCallback(
    (target: Element | null) => {
      for (let at = target; at; at = at.parentElement) if (elements.has(at)) return at;
      return null;
    },
    [elements],
  );

  // After the cards have taken the records of the new list (their effects run before this one).
  useLayoutEffect(() => {
    const was = focused.current;
    if (was === null) return;
    const active = document.activeElement;
    const holder = holderOf(active);
    // The focused element went with its card, the list now ending before its place.
    const dropped = !was.element.isConnected && (active === null || active === document.body);
    if (!dropped && (holder === null || elements.get(holder) === was.id)) return;
    const now = [...elements].find(([, shows]) => shows === was.id)?.[0];
    const same = now && follow(now, was.path);
    const target = same?.matches(FOCUSABLE)
      ? same
      : now && (now.matches(FOCUSABLE) ? now : now.querySelector(FOCUSABLE));
    if (target instanceof HTMLElement) target.focus({ preventScroll: true });
    if (dropped) {
      if (document.activeElement !== target) focused.current = null;
    } else if (document.activeElement === active && active instanceof HTMLElement) active.blur();
  }, [items, elements, holderOf]);

  const focus = useMemo(
    () => ({
      onFocus: (event: FocusEvent) => {
        const holder = holderOf(event.target);
        const id = holder && elements.get(holder);
        focused.current =
          holder && id ? { id, path: pathTo(holder, event.target), element: event.target } : null;
      },
      onBlur: (event: FocusEvent) => {
        // An element taken out of the page loses the focus with a blur in some engines and without
        // one in others; that focus still moves on to its record's card (above), so it is forgotten
        // only once the element is seen to have stayed.
        const left = event.target;
        queueMicrotask(() => {
          if (focused.current?.element === left && left.isConnected) focused.current = null;
        });
      },
    }),
    [elements, holderOf],
  );
  return { keyOf, card, focus };
}

/**
 * The cards of a list of records as a `VirtualCardGrid` of place-keyed cards (above), inside an
 * element that follows the focus among them. The open record's card, when it is in the list, is
 * scrolled to as it opens.
 */
export function PlaceKeyedCardGrid<T extends { id: string }>({
  items,
  draw,
  openId,
  stacked = false,
}: {
  items: readonly T[];
  draw: (item: T, onShown: CardShown) => ReactNode;
  openId: string | null;
  stacked?: boolean;
}) {
  const cards = usePlaceKeyedCards(items, draw);
  const open = openId === null ? undefined : items.find((item) => item.id === openId);
  return (
    <div {...cards.focus}>
      <VirtualCardGrid
        items={items}
        keyOf={cards.keyOf}
        card={cards.card}
        revealKey={open && cards.keyOf(open)}
        revealId={openId ?? undefined}
        stacked={stacked}
      />
    </div>
  );
}
