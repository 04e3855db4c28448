import { describe, expect, it, vi } from "vitest";
import { startColumnDrag } from "./columnDrag";

function drag(
  options: { edge: "left" | "right"; width: number; min: number; max: number },
  moves: number[],
) {
  const onWidth = vi.fn();
  const onDone = vi.fn();
  const preventDefault = vi.fn();
  startColumnDrag({ clientX: 500, preventDefault }, { ...options, onWidth, onDone });
  expect(preventDefault).toHaveBeenCalled();
  expect(document.body.style.cursor).toBe("col-resize");
  for (const x of moves) document.dispatchEvent(new MouseEvent("mousemove", { clientX: x }));
  document.dispatchEvent(new MouseEvent("mouseup"));
  return { widths: onWidth.mock.calls.map((call) => call[0]), onDone };
}

describe("startColumnDrag", () => {
  it.each([
    [
      "right edge grows with the pointer",
      { edge: "right", width: 260, min: 200, max: 600 },
      [540, 450],
      [300, 210],
    ],
    [
      "left edge grows against the pointer",
      { edge: "left", width: 380, min: 300, max: 720 },
      [450, 560],
      [430, 320],
    ],
    ["stops at the most", { edge: "right", width: 260, min: 200, max: 400 }, [900], [400]],
    ["stops at the least", { edge: "right", width: 260, min: 200, max: 400 }, [100], [200]],
    [
      "a most below the least keeps the least",
      { edge: "right", width: 200, min: 200, max: 160 },
      [700],
      [200],
    ],
  ] as const)("%s", (_name, options, moves, expected) => {
    const { widths, onDone } = drag(options, [...moves]);
    expect(widths).toEqual(expected);
    expect(onDone).toHaveBeenCalledWith(expected[expected.length - 1]);
  });

  it("lets go of the page once the button is released", () => {
    const onWidth = vi.fn();
    startColumnDrag(
      { clientX: 0, preventDefault() {} },
      { edge: "right", width: 300, min: 200, max: 800, onWidth },
    );
    document.dispatchEvent(new MouseEvent("mouseup"));
    document.dispatchEvent(new MouseEvent("mousemove", { clientX: 50 }));
    expect(onWidth).not.toHaveBeenCalled();
    expect(document.body.style.cursor).toBe("");
  });
});
