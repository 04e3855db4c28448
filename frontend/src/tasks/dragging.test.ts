import { describe, expect, it } from "vitest";
import { EDGE_SCROLL_BAND, EDGE_SCROLL_MAX_STEP, edgeScrollStep } from "./dragging";

describe("scrolling the list while a row is dragged to its edge", () => {
  // A list visible from 52 to 800 px, as under the header of an 800-px window.
  const TOP = 52;
  const BOTTOM = 800;

  it.each([
    ["in the middle", 400, 0],
    ["just outside the lower band", BOTTOM - EDGE_SCROLL_BAND, 0],
    ["halfway into the lower band", BOTTOM - EDGE_SCROLL_BAND / 2, EDGE_SCROLL_MAX_STEP / 2],
    ["at the lower edge", BOTTOM, EDGE_SCROLL_MAX_STEP],
    ["below the list", BOTTOM + 100, EDGE_SCROLL_MAX_STEP],
    ["halfway into the upper band", TOP + EDGE_SCROLL_BAND / 2, -EDGE_SCROLL_MAX_STEP / 2],
    ["over the header above the list", 10, -EDGE_SCROLL_MAX_STEP],
  ])("%s steps by %d px", (_name, y, step) => {
    expect(edgeScrollStep(y, TOP, BOTTOM)).toBe(step);
  });

  it("steps by whole pixels only, at least one inside a band", () => {
    for (let y = BOTTOM - EDGE_SCROLL_BAND + 0.25; y < BOTTOM + 5; y += 0.37) {
      const step = edgeScrollStep(y, TOP, BOTTOM);
      expect(Number.isInteger(step)).toBe(true);
      expect(step).toBeGreaterThanOrEqual(1);
    }
  });

  it("does not scroll a list too short to have two bands", () => {
    expect(edgeScrollStep(60, 52, 52 + 2 * EDGE_SCROLL_BAND)).toBe(0);
  });
});
