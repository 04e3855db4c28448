import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { toTask } from "./model";
import { ThirtyDayChart } from "./ThirtyDayChart";

describe("the 30-day chart", () => {
  it("takes every colour of its drawing from the theme's tokens", () => {
    const tasks = [
      toTask({
        id: "a",
        title: "a",
        createdAt: "2024-05-01T09:00:00Z",
        doneAt: "2024-05-20T09:00:00Z",
      }),
    ];
    const { container } = render(<ThirtyDayChart tasks={tasks} now={new Date(2024, 4, 31, 12)} />);
    const painted = [...container.querySelectorAll("svg *")].flatMap((element) =>
      ["stroke", "fill"]
        .map((attribute) => element.getAttribute(attribute))
        .filter((value) => value !== null && value !== "none"),
    );
    expect(painted.length).toBeGreaterThan(0);
    for (const colour of painted)
      expect(colour).toMatch(/^(var\(--[a-z0-9-]+\)|rgb\(var\(--[a-z0-9-]+\)( \/ [\d.]+)?\))$/);
  });

  it("draws its texts as page text of one size, not in the stretched drawing", () => {
    const { container } = render(<ThirtyDayChart tasks={[]} now={new Date(2024, 4, 31, 12)} />);
    expect(container.querySelectorAll("svg text")).toHaveLength(0);
    const labels = [...container.querySelectorAll("[data-day-label], [data-value-label]")];
    expect(labels.map((label) => label.textContent)).toEqual([
      "0",
      "1",
      "May 2",
      "May 9",
      "May 16",
      "May 23",
      "May 30",
      "May 31",
    ]);
    expect(new Set(labels.map((label) => label.className)).size).toBe(1);
  });
});
