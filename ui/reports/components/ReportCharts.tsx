import { useId } from "react";
import { Bar, BarChart, CartesianGrid, Legend, Tooltip, XAxis, YAxis } from "recharts";
import type { ReportChart } from "../types";
import { chartSummary, seriesColor } from "../utils/chartSummary";
import { usePrinting } from "./usePrinting";

const WIDTH = 640;
const HEIGHT = 240;

function ChartFigure({ chart, animate }: { chart: ReportChart; animate: boolean }) {
  const titleId = useId();
  const summaryId = useId();
  const data = chart.data.map((point) => ({ label: point.label, ...point.values }));
  const stacked = chart.kind === "stacked_bar";
  return (
    <figure
      aria-labelledby={titleId}
      aria-describedby={summaryId}
      className="report-chart rounded-lg border border-paper-border bg-paper p-4"
    >
      <figcaption id={titleId} className="mb-2 text-sm font-semibold text-ink-800">
        {chart.title}
      </figcaption>
      <p id={summaryId} className="sr-only">
        {chartSummary(chart)}
      </p>
      <div aria-hidden="true" className="overflow-x-auto">
        <BarChart
          // The chart is drawn for the eye; its summary above is what assistive technology
          // reads, so the drawing takes no keyboard focus of its own.
          accessibilityLayer={false}
          width={WIDTH}
          height={HEIGHT}
          data={data}
          margin={{ top: 8, right: 8, bottom: 8, left: 0 }}
        >
          <CartesianGrid stroke="var(--report-chart-grid)" vertical={false} />
          <XAxis
            dataKey="label"
            tick={{ fill: "var(--ink-600)", fontSize: 11 }}
            stroke="var(--report-chart-grid)"
            interval={0}
          />
          <YAxis
            allowDecimals={false}
            tick={{ fill: "var(--ink-600)", fontSize: 11 }}
            stroke="var(--report-chart-grid)"
            width={32}
          />
          {animate ? (
            <Tooltip
              cursor={{ fill: "var(--bg-hover)" }}
              contentStyle={{
                background: "var(--paper)",
                border: "1px solid var(--paper-border-strong)",
                color: "var(--ink-900)",
              }}
            />
          ) : null}
          {chart.series.length > 1 ? (
            <Legend itemSorter={null} wrapperStyle={{ fontSize: 11, color: "var(--ink-700)" }} />
          ) : null}
          {chart.series.map((s, i) => (
            <Bar
              key={s.key}
              dataKey={s.key}
              name={s.label}
              fill={seriesColor(i)}
              stackId={stacked ? "stack" : undefined}
              isAnimationActive={animate}
            />
          ))}
        </BarChart>
      </div>
    </figure>
  );
}

/** The run's charts, each titled and summarised in words for screen readers. */
export function ReportCharts({ charts }: { charts: ReportChart[] }) {
  const printing = usePrinting();
  const reducedMotion =
    typeof window.matchMedia === "function" &&
    window.matchMedia("(prefers-reduced-motion: reduce)").matches;
  if (charts.length === 0) return null;
  return (
    <div className="report-charts grid gap-4">
      {charts.map((chart) => (
        <ChartFigure key={chart.id} chart={chart} animate={!printing && !reducedMotion} />
      ))}
    </div>
  );
}
