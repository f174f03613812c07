import type { ReportChart } from "../types";

/** Total of one data point over every series. */
export function pointTotal(point: ReportChart["data"][number]): number {
  return Object.values(point.values).reduce((sum, n) => sum + (Number.isFinite(n) ? n : 0), 0);
}

/**
 * The chart in words, for screen readers: the title, then each bar's label and total, with the
 * non-zero series counts in brackets when there is more than one series.
 */
export function chartSummary(chart: ReportChart): string {
  if (chart.data.length === 0) return `${chart.title}: no data.`;
  const bars = chart.data.map((point) => {
    const total = pointTotal(point);
    if (chart.series.length <= 1) return `${point.label} ${total}`;
    const parts = chart.series
      .filter((s) => (point.values[s.key] ?? 0) > 0)
      .map((s) => `${s.label} ${point.values[s.key]}`);
    return `${point.label} ${total} (${parts.join(", ")})`;
  });
  return `${chart.title}: ${bars.join("; ")}.`;
}

/** The colour token of the series at `index`; eight tokens, reused in turn. */
export function seriesColor(index: number): string {
  return `var(--report-chart-${(index % 8) + 1})`;
}
