import { useEffect, useState, type RefObject } from "react";

/** The part of a list to draw, in pixels from the list's top: from `top` up to `bottom`. */
export interface DrawnStretch {
  top: number;
  bottom: number;
}

/**
 * The part of a long list of rows of known heights that is worth drawing: the part its scrolling
 * pane shows, widened by `reach` pixels on both sides. It moves in steps of `step` pixels, so that
 * a scroll draws the list again once per step rather than on every scroll event. The list's
 * parent element is the pane that scrolls it. The first frame draws only the part in view (the
 * window's height from the top, before the pane is measured), so that a long list shows as soon
 * as a short one; the rows past it on both sides follow in the next frame, ready for scrolling
 * and Tab.
 */
export function useDrawnStretch(
  list: RefObject<HTMLElement | null>,
  reach: number,
  step: number,
): DrawnStretch {
  const [stretch, setStretch] = useState<DrawnStretch>(() => ({
    top: 0,
    bottom: window.innerHeight,
  }));
  useEffect(() => {
    const element = list.current;
    const pane = element?.parentElement;
    if (!element || !pane) return;
    let frame = 0;
    let around = 0;
    const measure = () => {
      frame = 0;
      // The list's top within the pane's content: the pane itself is the list's offset parent
      // when it is positioned, else both are placed within the same one.
      const offset =
        element.offsetParent === pane ? element.offsetTop : element.offsetTop - pane.offsetTop;
      const seen = pane.scrollTop - offset;
      const from = Math.max(0, seen - around);
      const top = from - (from % step);
      // Where the pane has no height of its own (no style sheet), the window's stands in.
      const to = seen + (pane.clientHeight || window.innerHeight) + around;
      const bottom = to + ((step - (to % step)) % step);
      setStretch((was) => (was.top === top && was.bottom === bottom ? was : { top, bottom }));
    };
    const later = () => {
      if (frame === 0) frame = requestAnimationFrame(measure);
    };
    measure();
    const widen = requestAnimationFrame(() => {
      around = reach;
      measure();
    });
    pane.addEventListener("scroll", later, { passive: true });
    window.addEventListener("resize", later);
    return () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      cancelAnimationFrame(widen);
      pane.removeEventListener("scroll", later);
      window.removeEventListener("resize", later);
    };
  }, [list, reach, step]);
  return stretch;
}
