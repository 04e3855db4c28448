import { useMemo } from "react";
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
} from "./chartModel";
import type { TaskModel } from "./model";

export function ThirtyDayChart({ tasks, now }: { tasks: readonly TaskModel[]; now?: Date }) {
  const series = useMemo(() => chartSeries(tasks, now ?? new Date()), [tasks, now]);
  const { top } = series;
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
      <svg viewBox={`0 0 ${CHART.width} ${CHART.height}`} className="w-full" role="img" aria-label="Last 30 days">
        {gridValues(top).map((value, i) => {
          const y = oneDecimal(chartY(value, top));
          return (
            <g key={i} data-grid={value}>
              <line x1={CHART.left} x2={CHART.right} y1={y} y2={y} stroke="rgb(64 64 64)" strokeWidth={0.5} strokeDasharray="2,3" />
              <text
                x={CHART.labelX}
                y={oneDecimal(chartY(value, top) + 3.5)}
                textAnchor="end"
                fontSize={8}
                fill="var(--chart-axis-text)"
              >
                {value}
              </text>
            </g>
          );
        })}
        <path data-series="open-area" d={areaPath(series.open, top)} fill="var(--chart-open-area)" />
        <polyline
          data-series="open"
          points={linePoints(series.open, top)}
          fill="none"
          stroke="rgb(56 189 248)"
          strokeOpacity={0.6}
          strokeWidth={1.5}
        />
        <path data-series="done-area" d={areaPath(series.finished, top)} fill="var(--chart-done-area)" />
        <polyline
          data-series="finished"
          points={linePoints(series.finished, top)}
          fill="none"
          stroke="rgb(52 211 153)"
          strokeOpacity={0.8}
          strokeWidth={1.5}
        />
        <line x1={CHART.left} x2={CHART.right} y1={CHART.base} y2={CHART.base} stroke="rgb(64 64 64)" strokeWidth={0.5} />
        {DAY_LABEL_INDICES.map((i) => (
          <text
            key={i}
            x={oneDecimal(chartX(i))}
            y={CHART.dayLabelY}
            textAnchor="middle"
            fontSize={8}
            fill="var(--chart-axis-text)"
          >
            {shortDate(series.days[i])}
          </text>
        ))}
      </svg>
    </section>
  );
}
