// The pointer sensor of every drag in the window (list rows, board cards, checklist items, blocks).
// A drag starts once the pointer, pressed with the primary button, has moved more than `distance`
// pixels; it drops where the pointer is released and is cancelled by Escape, a pointercancel, a
// resize of the window or the window being hidden.
//
// The release that drops makes a click of its own, which must press nothing: it lands on whatever
// holds both ends of the drag, or on the dragged card itself when it is dropped where it started.
// dnd-kit's pointer sensor holds back every click in the document until 50 ms after the drop,
// which also swallowed a click the keyboard made in that moment (Enter on "Add note" just after a
// checklist item was dropped): the button did nothing and said nothing. Here only a pointer's
// clicks (detail 1 and more) are held back; one from the keyboard or a script (detail 0) is never
// the release's own and reaches its target.

import type { Activators, PointerActivationConstraint, SensorProps } from "@dnd-kit/core";
import type { PointerEvent as ReactPointerEvent } from "react";

export interface PointerDragOptions {
  /** How far the pointer moves, in pixels, before a press becomes a drag. */
  distance: number;
}

// The web view sends the release's click a moment after the release: up to 30 ms later was seen.
export const DROP_CLICK_MS = 50;

function holdPointerClick(event: MouseEvent) {
  if (event.detail > 0) event.stopPropagation();
}

export class PointerDragSensor {
  static activators: Activators<PointerDragOptions> = [
    {
      eventName: "onPointerDown",
      handler: ({ nativeEvent }: ReactPointerEvent) =>
        nativeEvent.isPrimary && nativeEvent.button === 0,
    },
  ];

  autoScrollEnabled = true;
  private readonly props: SensorProps<PointerDragOptions>;
  private readonly constraint: PointerActivationConstraint;
  private readonly origin: { x: number; y: number };
  private readonly page: Document;
  private started = false;
  // What listens while the pointer is down, and what holds clicks back until just after the drop.
  private readonly pressed = new AbortController();
  private readonly holding = new AbortController();

  constructor(props: SensorProps<PointerDragOptions>) {
    this.props = props;
    this.constraint = { distance: props.options.distance };
    const event = props.event as PointerEvent;
    this.origin = { x: event.clientX, y: event.clientY };
    this.page = (event.target instanceof Node ? event.target.ownerDocument : null) ?? document;
    const view = this.page.defaultView ?? window;
    const signal = this.pressed.signal;
    // Pointer events stop reaching an element that is taken out while it is dragged: the
    // document hears them instead.
    this.page.addEventListener("pointermove", this.move, { passive: false, signal });
    this.page.addEventListener("pointerup", this.end, { signal });
    this.page.addEventListener("pointercancel", this.cancel, { signal });
    this.page.addEventListener("keydown", this.cancelOnEscape, { signal });
    view.addEventListener("resize", this.cancel, { signal });
    view.addEventListener("visibilitychange", this.cancel, { signal });
    view.addEventListener("dragstart", preventDefault, { signal });
    view.addEventListener("contextmenu", preventDefault, { signal });
    props.onPending(props.active, this.constraint, this.origin);
  }

  private readonly move = (event: PointerEvent) => {
    const at = { x: event.clientX, y: event.clientY };
    if (!this.started) {
      const offset = { x: this.origin.x - at.x, y: this.origin.y - at.y };
      if (Math.hypot(offset.x, offset.y) > this.props.options.distance) this.start();
      else this.props.onPending(this.props.active, this.constraint, this.origin, offset);
      return;
    }
    if (event.cancelable) event.preventDefault();
    this.props.onMove(at);
  };

  private start() {
    this.started = true;
    const signal = this.holding.signal;
    this.page.addEventListener("click", holdPointerClick, { capture: true, signal });
    // No text is selected while dragging.
    this.clearSelection();
    this.page.addEventListener("selectionchange", this.clearSelection, { signal });
    this.props.onStart(this.origin);
  }

  private readonly end = () => {
    this.stop();
    this.props.onEnd();
  };

  private readonly cancel = () => {
    this.stop();
    this.props.onCancel();
  };

  private readonly cancelOnEscape = (event: KeyboardEvent) => {
    if (event.code === "Escape") this.cancel();
  };

  private stop() {
    this.pressed.abort();
    if (!this.started) this.props.onAbort(this.props.active);
    const holding = this.holding;
    setTimeout(() => holding.abort(), DROP_CLICK_MS);
  }

  private readonly clearSelection = () => {
    this.page.getSelection()?.removeAllRanges();
  };
}

function preventDefault(event: Event) {
  event.preventDefault();
}
