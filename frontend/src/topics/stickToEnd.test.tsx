import { act, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useStickToEnd } from "./stickToEnd";

// jsdom lays nothing out: the list's heights are set by hand and its resize observer is one the
// test calls.
let resized: (() => void) | null = null;
class ManualResizeObserver {
  constructor(callback: () => void) {
    resized = callback;
  }
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
}

interface Sized {
  scrollHeight: number;
  clientHeight: number;
}

function sized(element: HTMLElement, size: Sized) {
  Object.defineProperty(element, "scrollHeight", {
    configurable: true,
    get: () => size.scrollHeight,
  });
  Object.defineProperty(element, "clientHeight", {
    configurable: true,
    get: () => size.clientHeight,
  });
  // A browser clamps the offset to what can be scrolled.
  let top = 0;
  Object.defineProperty(element, "scrollTop", {
    configurable: true,
    get: () => top,
    set: (value: number) => {
      top = Math.max(0, Math.min(value, size.scrollHeight - size.clientHeight));
    },
  });
  // A smooth scroll is only asked for here; the test moves the list along its way.
  element.scrollTo = ((options: ScrollToOptions) => {
    glides.push(options);
  }) as typeof element.scrollTo;
}

let glides: ScrollToOptions[] = [];

let pin: () => void = () => {};
function List({ count }: { count?: number }) {
  const list = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  pin = useStickToEnd(list, content, count);
  return (
    <div ref={list} data-testid="list">
      <div ref={content} />
    </div>
  );
}

describe("a list kept at its end", () => {
  const original = globalThis.ResizeObserver;
  beforeEach(() => {
    globalThis.ResizeObserver = ManualResizeObserver as unknown as typeof ResizeObserver;
  });
  afterEach(() => {
    globalThis.ResizeObserver = original;
    resized = null;
    glides = [];
  });

  function mounted(count?: number) {
    const size = { scrollHeight: 500, clientHeight: 200 };
    const { getByTestId, rerender } = render(<List count={count} />);
    const list = getByTestId("list");
    sized(list, size);
    const grow = (by: number) => {
      size.scrollHeight += by;
      act(() => resized?.());
    };
    const scrolled = () => list.dispatchEvent(new Event("scroll"));
    // The person's wheel, then the scroll it makes.
    const wheelTo = (top: number) => {
      list.dispatchEvent(new Event("wheel"));
      list.scrollTop = top;
      scrolled();
    };
    const counted = (next: number) => rerender(<List count={next} />);
    return { list, size, grow, scrolled, wheelTo, counted };
  }

  it("follows what is drawn until the person scrolls away, and again once pinned", () => {
    const { list, grow, wheelTo } = mounted();
    grow(0);
    expect(list.scrollTop).toBe(300);
    grow(400); // messages above drawn in full
    expect(list.scrollTop).toBe(700);

    wheelTo(100); // the person reads further up
    grow(50);
    expect(list.scrollTop).toBe(100);

    act(() => pin()); // a message sent
    expect(list.scrollTop).toBe(750);
    grow(20);
    expect(list.scrollTop).toBe(770);

    wheelTo(100);
    wheelTo(770); // and back down to the end by the person: followed again
    grow(30);
    expect(list.scrollTop).toBe(800);
  });

  it("puts a list kept at its end back there after a scroll that is not the person's", () => {
    const { list, size, scrolled } = mounted();
    act(() => resized?.());
    expect(list.scrollTop).toBe(300);
    // Drawn between the list's own move and its scroll event, a frame later.
    size.scrollHeight += 200;
    scrolled();
    expect(list.scrollTop).toBe(500);
    // Its offset cut while what it holds was briefly shorter, then as tall as before: no resize
    // is seen, only the scroll.
    list.scrollTop = 120;
    scrolled();
    expect(list.scrollTop).toBe(500);
  });

  it("stays at the end when the list shrinks under it", () => {
    const { list, size, grow, scrolled } = mounted();
    grow(0);
    size.scrollHeight -= 100; // a message deleted: the browser clamps the offset and says so
    list.scrollTop = 300;
    scrolled();
    grow(300);
    expect(list.scrollTop).toBe(500);
  });

  it("glides to its end whenever the number of messages changes, from wherever the person is", () => {
    const { list, size, grow, scrolled, wheelTo, counted } = mounted(undefined);
    counted(3); // the messages of a thread just opened: at the end at once, no glide
    grow(0);
    expect(list.scrollTop).toBe(300);
    expect(glides).toEqual([]);

    wheelTo(40); // the person reads further up
    size.scrollHeight += 60;
    counted(4); // a message comes in
    expect(glides).toEqual([{ top: 560, behavior: "smooth" }]);
    list.scrollTop = 200; // on its way down: not put there at once
    scrolled();
    expect(list.scrollTop).toBe(200);
    list.scrollTop = 360;
    scrolled();
    grow(20); // and kept there again, as what it holds is drawn
    expect(list.scrollTop).toBe(380);

    wheelTo(0);
    size.scrollHeight -= 60;
    counted(3); // one deleted
    expect(glides).toHaveLength(2);
    expect(glides[1]).toEqual({ top: 520, behavior: "smooth" });
  });
});
