import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { shortDate } from "../frame/dates";
import { SECTION_LABEL } from "../frame/shared/classes";
import {
  areaPath,
  CHART,
  chartSeries,
  chartX,
  chartY,
  DAY_LABEL_INDICES,
  gridValues,
  linePoints,
  oneDecimal,
  placeDayLabels,
} from "./chartModel";
import type { TaskModel } from "./model";

// The drawing stretches to the card's width while its texts keep their size: the lines are drawn in
// the chart's own units, the labels are page text placed at the same points.
const percentX = (x: number) => `${(x / CHART.width) * 100}%`;
const percentY = (y: number) => `${(y / CHART.height) * 100}%`;
const AXIS_TEXT = "pointer-events-none absolute whitespace-nowrap text-2xs tabular-nums";

const GRID_STROKE = "rgb(var(--neutral-700))";
const OPEN_STROKE = "rgb(var(--sky-400) / 0.6)";
const FINISHED_STROKE = "rgb(var(--emerald-400) / 0.8)";

export function ThirtyDayChart({ tasks, now }: { tasks: readonly TaskModel[]; now?: Date }) {
  const series = useMemo(() => chartSeries(tasks, now ?? new Date()), [tasks, now]);
  const { top } = series;
  const values = [...new Set(gridValues(top))];
  const dayLabels = useDayLabelPlaces(series.days);

  return (
    <section className="flex flex-col gap-2 rounded-xl border border-neutral-800 p-3">
      <div className="flex items-center justify-between">
        <h3 className={SECTION_LABEL}>Last 30 days</h3>
        <div className="flex gap-3 text-2xs text-neutral-400">
          <span className="flex items-center gap-1">
            <span aria-hidden className="h-2 w-2 rounded-sm bg-emerald-400" />
            Finished
          </span>
          <span className="flex items-center gap-1">
            <span aria-hidden className="h-2 w-2 rounded-sm bg-sky-400" />
            Open
          </span>
        </div>
      </div>
      <div
        ref={dayLabels.box}
        data-chart-plot
        className="relative h-32 w-full"
        style={{ color: "var(--chart-axis-text)" }}
      >
        <svg
          viewBox={`0 0 ${CHART.width} ${CHART.height}`}
          preserveAspectRatio="none"
          className="absolute inset-0 h-full w-full overflow-visible"
          role="img"
          aria-label="Last 30 days"
        >
          {gridValues(top).map((value, i) => {
            const y = oneDecimal(chartY(value, top));
            return (
              <line
                key={i}
                data-grid={value}
                x1={CHART.left}
                x2={CHART.right}
                y1={y}
                y2={y}
                stroke={GRID_STROKE}
                strokeWidth={0.5}
                strokeDasharray="2,3"
                vectorEffect="non-scaling-stroke"
              />
            );
          })}
          <path
            data-series="open-area"
            d={areaPath(series.open, top)}
            fill="var(--chart-open-area)"
          />
          <polyline
            data-series="open"
            points={linePoints(series.open, top)}
            fill="none"
            stroke={OPEN_STROKE}
            strokeWidth={1.5}
            vectorEffect="non-scaling-stroke"
          />
          <path
            data-series="done-area"
            d={areaPath(series.finished, top)}
            fill="var(--chart-done-area)"
          />
          <polyline
            data-series="finished"
            points={linePoints(series.finished, top)}
            fill="none"
            stroke={FINISHED_STROKE}
            strokeWidth={1.5}
            vectorEffect="non-scaling-stroke"
          />
          <line
            x1={CHART.left}
            x2={CHART.right}
            y1={CHART.base}
            y2={CHART.base}
            stroke={GRID_STROKE}
            strokeWidth={0.5}
            vectorEffect="non-scaling-stroke"
          />
        </svg>
        {values.map((value) => (
          <span
            key={value}
            data-value-label={value}
            className={AXIS_TEXT}
            style={{
              right: `calc(100% - ${percentX(CHART.labelX)})`,
              top: percentY(chartY(value, top)),
              transform: "translateY(-50%)",
            }}
          >
            {value}
          </span>
        ))}
        {DAY_LABEL_INDICES.map((i) => {
          const left = dayLabels.places?.get(i);
          return (
            <span
              key={i}
              ref={dayLabels.label(i)}
              data-day-label={i}
              aria-hidden={left === undefined}
              className={AXIS_TEXT}
              style={{
                bottom: 0,
                left: left ?? 0,
                visibility: left === undefined ? "hidden" : undefined,
              }}
            >
              {shortDate(series.days[i])}
            </span>
          );
        })}
      </div>
    </section>
  );
}

// Measures the plot's width and each day label's, again whenever the width changes, and places the
// labels so that none overlaps another or leaves the card.
function useDayLabelPlaces(days: readonly string[]) {
  const box = useRef<HTMLDivElement>(null);
  const labels = useRef(new Map<number, HTMLSpanElement | null>());
  const [places, setPlaces] = useState<Map<number, number> | null>(null);
  const daysKey = days.join();

  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const place = () => {
      const width = element.clientWidth;
      const boxes = DAY_LABEL_INDICES.map((index) => ({
        index,
        center: (chartX(index) / CHART.width) * width,
        width: labels.current.get(index)?.offsetWidth ?? 0,
      }));
      setPlaces(placeDayLabels(boxes, width));
    };
    place();
    const observer = new ResizeObserver(place);
    observer.observe(element);
    return () => observer.disconnect();
  }, [daysKey]);

  const label = (index: number) => (element: HTMLSpanElement | null) => {
    labels.current.set(index, element);
  };
  return { box, places, label };
}
