import {
  useMemo,
  useRef,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
} from "react";

// In a list whose rows leave on a click (done, delete, dismiss) the next row slides under a pointer
// that has not moved, and a quick second click would act on it. These handlers, spread on the
// list's root, let a pointer click act only on the unit (row, heading, "more" line) that the user
// saw under the pointer:
// - a press counts only when the unit under the pointer is the one that was there, at the same
//   place, when the pointer last moved: a unit that has slid under a resting pointer takes no click
//   until the pointer moves;
// - the click counts only when its unit is the pressed one, still at the place where it was pressed.
// Clicks from the keyboard (detail 0) are never held back, and what the user has scrolled under the
// pointer with the wheel counts as seen.

/** The attribute that names a unit of a guarded list; rows carry their record id in it. */
export const CLICK_UNIT = "data-click-unit";

interface Sight {
  unit: string | null;
  top: number;
}

function sightOf(target: EventTarget | null): Sight {
  const element = target instanceof Element ? target.closest(`[${CLICK_UNIT}]`) : null;
  return element
    ? {
        unit: element.getAttribute(CLICK_UNIT),
        top: Math.round(element.getBoundingClientRect().top),
      }
    : { unit: null, top: 0 };
}

const same = (a: Sight, b: Sight) => a.unit === b.unit && a.top === b.top;

export interface SteadyClickHandlers {
  onWheelCapture: () => void;
  onPointerMoveCapture: (event: ReactPointerEvent) => void;
  onPointerOverCapture: (event: ReactPointerEvent) => void;
  onPointerDownCapture: (event: ReactPointerEvent) => void;
  onClickCapture: (event: ReactMouseEvent) => void;
}

export function useSteadyClicks(): SteadyClickHandlers {
  const seen = useRef<Sight | null>(null);
  const pressed = useRef<Sight | null>(null);
  const at = useRef<{ x: number; y: number } | null>(null);
  return useMemo(
    () => ({
      onWheelCapture: () => {
        seen.current = null;
      },
      onPointerMoveCapture: (event) => {
        at.current = { x: event.clientX, y: event.clientY };
        seen.current = sightOf(event.target);
      },
      // A pointer that jumps (as automation moves it) enters its new unit without a move; the same
      // event at a resting pointer's place only says that something new lies under it.
      onPointerOverCapture: (event) => {
        const moved =
          at.current === null || at.current.x !== event.clientX || at.current.y !== event.clientY;
        at.current = { x: event.clientX, y: event.clientY };
        if (moved) seen.current = sightOf(event.target);
      },
      onPointerDownCapture: (event) => {
        at.current = { x: event.clientX, y: event.clientY };
        const now = sightOf(event.target);
        // A press without a move before it (the first one in the list) sees what it presses. What
        // slid under the resting pointer is not taken as seen: only a move makes it so.
        if (seen.current === null) seen.current = now;
        pressed.current = same(seen.current, now) ? now : null;
      },
      onClickCapture: (event) => {
        if (event.detail === 0) return;
        const press = pressed.current;
        pressed.current = null;
        if (press !== null && same(press, sightOf(event.target))) return;
        event.preventDefault();
        event.stopPropagation();
      },
    }),
    [],
  );
}
