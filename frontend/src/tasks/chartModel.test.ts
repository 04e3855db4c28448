import { describe, expect, it } from "vitest";
import { toTask, type TaskModel } from "./model";
import {
  areaPath,
  CHART,
  chartDays,
  chartSeries,
  chartX,
  chartY,
  DAY_LABEL_GAP,
  DAY_LABEL_INDICES,
  gridValues,
  linePoints,
  placeDayLabels,
} from "./chartModel";

const now = new Date(2024, 4, 31, 15, 0, 0); // 31 May 2024, local
const task = (fields: Partial<TaskModel>): TaskModel => ({
  ...toTask({ id: "t", title: "t" }),
  ...fields,
});

describe("chart days", () => {
  it("are the 30 local days ending with today", () => {
    const days = chartDays(now);
    expect(days).toHaveLength(30);
    expect(days[0]).toBe("2024-05-02");
    expect(days[29]).toBe("2024-05-31");
  });

  it("step over a month boundary", () => {
    const days = chartDays(new Date(2024, 2, 5));
    expect(days[0]).toBe("2024-02-05");
    expect(days.slice(23, 26)).toEqual(["2024-02-28", "2024-02-29", "2024-03-01"]);
  });
});

describe("chart series", () => {
  it("counts a task created 40 days ago and still open on every day", () => {
    const series = chartSeries([task({ createdAt: "2024-04-21T10:00:00Z" })], now);
    expect(series.open).toEqual(Array(30).fill(1));
    expect(series.finished).toEqual(Array(30).fill(0));
    expect(series.top).toBe(1);
  });

  it("counts a task finished today as finished today and not open today", () => {
    const series = chartSeries(
      [task({ createdAt: "2024-05-20T10:00:00Z", doneAt: "2024-05-31T09:00:00+02:00" })],
      now,
    );
    expect(series.finished[29]).toBe(1);
    expect(series.open[29]).toBe(0);
    expect(series.open[28]).toBe(1);
    expect(series.open.slice(0, 18).every((n) => n === 0)).toBe(true);
  });

  it("shares one top between both series", () => {
    const tasks = [
      ...Array.from({ length: 3 }, () =>
        task({ createdAt: "2024-05-01T00:00:00Z", doneAt: "2024-05-10T00:00:00Z" }),
      ),
      task({ createdAt: "2024-05-01T00:00:00Z" }),
    ];
    const series = chartSeries(tasks, now);
    expect(series.finished[8]).toBe(3);
    expect(series.top).toBe(4);
  });
});

describe("chart coordinates", () => {
  it.each([
    [0, 28],
    [29, 552],
    [14, 28 + (14 / 29) * 524],
  ])("x of day %d", (i, x) => {
    expect(chartX(i)).toBeCloseTo(x, 9);
  });

  it.each([
    [0, 4, 80],
    [4, 4, 8],
    [1, 4, 62],
    [1, 3, 56],
  ])("y of %d with top %d", (v, top, y) => {
    expect(chartY(v, top)).toBeCloseTo(y, 9);
  });

  it("writes points with one decimal", () => {
    const values = Array(30).fill(0);
    values[1] = 1;
    const points = linePoints(values, 3).split(" ");
    expect(points[0]).toBe("28.0,80.0");
    expect(points[1]).toBe("46.1,56.0");
    expect(points[29]).toBe("552.0,80.0");
    expect(areaPath(values, 3)).toMatch(
      /^M28\.0,80\.0 L28\.0,80\.0 L46\.1,56\.0 .* L552\.0,80\.0 Z$/,
    );
  });

  it("draws grid lines at 0, half and the top", () => {
    expect(gridValues(7)).toEqual([0, 4, 7]);
    expect(gridValues(1)).toEqual([0, 1, 1]);
  });
});

describe("day labels", () => {
  // About the width of "May 30" in the chart's 11-px text.
  const LABEL = 36;
  const boxes = (width: number, labelWidth = LABEL) =>
    DAY_LABEL_INDICES.map((index) => ({
      index,
      center: (chartX(index) / CHART.width) * width,
      width: labelWidth,
    }));

  it.each([200, 420, 566, 900, 1266, 3000])(
    "never overlap and stay inside a chart %d px wide",
    (width) => {
      const placed = [...placeDayLabels(boxes(width), width)]
        .map(([, left]) => left)
        .sort((a, b) => a - b);
      for (const left of placed) {
        expect(left).toBeGreaterThanOrEqual(0);
        expect(left + LABEL).toBeLessThanOrEqual(width);
      }
      for (let i = 1; i < placed.length; i++)
        expect(placed[i] - placed[i - 1]).toBeGreaterThanOrEqual(LABEL + DAY_LABEL_GAP);
    },
  );

  it.each([
    [566, [0, 7, 14, 21, 29]],
    [1266, [0, 7, 14, 21, 29]],
    [200, [0, 14, 29]],
    [20000, [0, 7, 14, 21, 28, 29]],
  ])("in a chart %d px wide show the days %j", (width, shown) => {
    const placed = placeDayLabels(boxes(width), width);
    expect([...placed.keys()].sort((a, b) => a - b)).toEqual(shown);
  });

  it("keep today's label inside the right edge rather than centred on it", () => {
    expect(placeDayLabels(boxes(566), 566).get(29)).toBe(566 - LABEL);
  });
});
