import { createContext, useContext, useEffect, useState, type RefObject } from "react";
import { observerPerArea, scrollRoot } from "./richtext/nearViewport";

// How far outside its scrolled area a row is within reach of a drag: a screen or so, so that a
// drag carried to the edge finds the rows that scroll in already there to be dropped on.
const MARGIN = "1200px 0px";

/**
 * The rows of one top level that a drag can reach. Only these take part in the drag library's
 * sortable list: each of its members is drawn again at every step of every drag (its start, each
 * row passed over, the drop and the measuring after it), which a page of a thousand blocks would
 * feel as a pause at each. While a drag goes on no row leaves, so that the dragged one and those
 * it moved aside keep their part; the ones that went out of reach meanwhile leave a little after
 * the drop, once it is drawn.
 */
export class DragReach {
  private dragging = false;
  private readonly leaving = new Set<() => void>();
  private timer: ReturnType<typeof setTimeout> | null = null;

  begin(): void {
    this.dragging = true;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  end(): void {
    this.dragging = false;
    if (this.leaving.size === 0) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      const leaving = [...this.leaving];
      this.leaving.clear();
      for (const leave of leaving) leave();
    }, LEAVE_AFTER_DROP_MS);
  }

  /** Takes a row out of reach now, or once no drag goes on. */
  leave(row: () => void): void {
    if (this.dragging || this.timer !== null) this.leaving.add(row);
    else row();
  }

  /** A row come back within reach before it left. */
  stay(row: () => void): void {
    this.leaving.delete(row);
  }

  dispose(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.leaving.clear();
  }
}

const LEAVE_AFTER_DROP_MS = 300;

export const DragReachContext = createContext<DragReach | null>(null);

type Report = (inReach: boolean) => void;

const reports = new WeakMap<Element, Report>();
const observerFor = observerPerArea(
  (root) =>
    new IntersectionObserver(
      (entries) => {
        for (const entry of entries) reports.get(entry.target)?.(entry.isIntersecting);
      },
      { root, rootMargin: MARGIN },
    ),
);

/**
 * Whether the row is within reach of a drag of its level: near the visible part of its scrolled
 * area. Out of reach at first, until the page has said where the row stands; where it cannot say
 * (no IntersectionObserver), every row is within reach.
 */
export function useInDragReach(row: RefObject<Element | null>): boolean {
  const reach = useContext(DragReachContext);
  const [inReach, setInReach] = useState(() => typeof IntersectionObserver === "undefined");
  useEffect(() => {
    const element = row.current;
    if (!element || typeof IntersectionObserver === "undefined") return;
    const leave = () => setInReach(false);
    reports.set(element, (near) => {
      if (near) {
        reach?.stay(leave);
        setInReach(true);
      } else if (reach) reach.leave(leave);
      else leave();
    });
    const observer = observerFor(scrollRoot(element));
    observer.observe(element);
    return () => {
      reach?.stay(leave);
      observer.unobserve(element);
      reports.delete(element);
    };
  }, [reach, row]);
  return inReach;
}
