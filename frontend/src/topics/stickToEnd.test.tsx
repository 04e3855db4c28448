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
}

let pin: () => void = () => {};
function List() {
  const list = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  pin = useStickToEnd(list, content);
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
  });

  function mounted() {
    const size = { scrollHeight: 500, clientHeight: 200 };
    const { getByTestId } = render(<List />);
    const list = getByTestId("list");
    sized(list, size);
    const grow = (by: number) => {
      size.scrollHeight += by;
      act(() => resized?.());
    };
    const scrollTo = (top: number) => {
      list.scrollTop = top;
      list.dispatchEvent(new Event("scroll"));
    };
    return { list, size, grow, scrollTo };
  }

  it("follows what is drawn until the person scrolls away, and again once pinned", () => {
    const { list, grow, scrollTo } = mounted();
    grow(0);
    expect(list.scrollTop).toBe(300);
    grow(400); // messages above drawn in full
    expect(list.scrollTop).toBe(700);

    scrollTo(100); // the person reads further up
    grow(50);
    expect(list.scrollTop).toBe(100);

    act(() => pin()); // a message sent
    expect(list.scrollTop).toBe(750);
    grow(20);
    expect(list.scrollTop).toBe(770);
  });

  it("takes the scroll event of its own move, come after more was drawn, for no scroll by the person", () => {
    const { list, size } = mounted();
    act(() => resized?.());
    expect(list.scrollTop).toBe(300);
    // Drawn between the move and its scroll event, a frame later: the list is no longer at its end.
    size.scrollHeight += 200;
    list.dispatchEvent(new Event("scroll"));
    act(() => resized?.());
    expect(list.scrollTop).toBe(500);
  });

  it("stays at the end when the list shrinks under it", () => {
    const { list, size, grow } = mounted();
    grow(0);
    size.scrollHeight -= 100; // a message deleted: the browser clamps the offset and says so
    list.scrollTop = 300;
    list.dispatchEvent(new Event("scroll"));
    grow(300);
    expect(list.scrollTop).toBe(500);
  });
});
