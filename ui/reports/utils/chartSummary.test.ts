import { describe, expect, it } from "vitest";
import { chartSummary, pointTotal } from "./chartSummary";

describe("chartSummary", () => {
  it("names each bar with its total and, stacked, its non-zero series", () => {
    const chart = {
      id: "c",
      title: "Cases per county by stage",
      kind: "stacked_bar" as const,
      series: [
        { key: "discovery", label: "Discovery" },
        { key: "trial", label: "Trial" },
      ],
      data: [
        { label: "Kings", values: { discovery: 2, trial: 1 } },
        { label: "Bronx", values: { discovery: 0, trial: 3 } },
      ],
    };
    expect(chartSummary(chart)).toBe(
      "Cases per county by stage: Kings 3 (Discovery 2, Trial 1); Bronx 3 (Trial 3).",
    );
    expect(chart.data.map(pointTotal)).toEqual([3, 3]);
  });

  it("reads a single-series chart and an empty one", () => {
    const base = { id: "d", title: "By reason", kind: "bar" as const };
    expect(
      chartSummary({
        ...base,
        series: [{ key: "documents", label: "Documents" }],
        data: [{ label: "Processing failed", values: { documents: 2 } }],
      }),
    ).toBe("By reason: Processing failed 2.");
    expect(chartSummary({ ...base, series: [], data: [] })).toBe("By reason: no data.");
  });
});
