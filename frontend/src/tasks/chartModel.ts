// The numbers and coordinates of the 30-day chart, computed from the task list
// and a fixed "now" so that they can be checked without drawing.

import type { TaskModel } from "./model";

export const CHART_DAYS = 30;
export const CHART = {
  width: 560,
  height: 100,
  left: 28,
  top: 8,
  plotWidth: 524,
  plotHeight: 72,
  base: 80,
  right: 552,
  labelX: 24,
  dayLabelY: 97,
} as const;
export const DAY_LABEL_INDICES = [0, 7, 14, 21, 28, 29] as const;

function pad(n: number, width: number): string {
  return String(n).padStart(width, "0");
}

function dayText(date: Date): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1, 2)}-${pad(date.getDate(), 2)}`;
}

// Local calendar days, oldest first, ending with today.
export function chartDays(now: Date): string[] {
  const days: string[] = [];
  for (let i = CHART_DAYS - 1; i >= 0; i--) {
    days.push(dayText(new Date(now.getFullYear(), now.getMonth(), now.getDate() - i)));
  }
  return days;
}

export interface ChartSeries {
  days: string[];
  finished: number[];
  open: number[];
  top: number;
}

export function chartSeries(tasks: readonly TaskModel[], now: Date): ChartSeries {
  const days = chartDays(now);
  const finished = days.map(() => 0);
  const open = days.map(() => 0);
  for (const task of tasks) {
    const created = task.createdAt.slice(0, 10);
    const done = task.doneAt ? task.doneAt.slice(0, 10) : null;
    days.forEach((day, i) => {
      if (done === day) finished[i]++;
      if (created !== "" && created <= day && (done === null || done > day)) open[i]++;
    });
  }
  const top = Math.max(1, ...finished, ...open);
  return { days, finished, open, top };
}

const oneDecimal = (n: number) => n.toFixed(1);

export function chartX(index: number): number {
  return CHART.left + (index / (CHART_DAYS - 1)) * CHART.plotWidth;
}

export function chartY(value: number, top: number): number {
  return CHART.top + CHART.plotHeight - (value / top) * CHART.plotHeight;
}

export function linePoints(values: readonly number[], top: number): string {
  return values.map((v, i) => `${oneDecimal(chartX(i))},${oneDecimal(chartY(v, top))}`).join(" ");
}

export function areaPath(values: readonly number[], top: number): string {
  const points = values.map((v, i) => `L${oneDecimal(chartX(i))},${oneDecimal(chartY(v, top))}`);
  const first = oneDecimal(chartX(0));
  const last = oneDecimal(chartX(values.length - 1));
  return `M${first},${oneDecimal(CHART.base)} ${points.join(" ")} L${last},${oneDecimal(CHART.base)} Z`;
}

export function gridValues(top: number): number[] {
  return [0, Math.round(top / 2), top];
}

export { oneDecimal };

export interface DayLabelBox {
  index: number;
  /** Where the label would be centred, in pixels from the chart's left edge. */
  center: number;
  width: number;
}

// Today first, then the first day, then the weeks between; the day before today only when there is
// room beside today's label.
const DAY_LABEL_PRIORITY = [29, 0, 14, 7, 21, 28];
export const DAY_LABEL_GAP = 8;

/**
 * The left edges of the day labels that are shown, by day index: each label centred on its day but
 * kept inside the chart's width, and left out when it would come closer than `gap` to a label of
 * higher priority.
 */
export function placeDayLabels(
  labels: readonly DayLabelBox[],
  width: number,
  gap = DAY_LABEL_GAP,
): Map<number, number> {
  const placed = new Map<number, number>();
  const boxes: { left: number; right: number }[] = [];
  const ordered = [...labels].sort(
    (a, b) => DAY_LABEL_PRIORITY.indexOf(a.index) - DAY_LABEL_PRIORITY.indexOf(b.index),
  );
  for (const label of ordered) {
    const left = Math.max(0, Math.min(label.center - label.width / 2, width - label.width));
    const right = left + label.width;
    if (boxes.some((box) => left < box.right + gap && box.left < right + gap)) continue;
    boxes.push({ left, right });
    placed.set(label.index, left);
  }
  return placed;
}
