import { describe, expect, it } from "vitest";
import { coverageCard } from "./coverage";

describe("coverageCard", () => {
  it("formats limits in dollars with grouping, from either field, and the period as dates", () => {
    const card = coverageCard({
      coverage_basis: "additional_insured",
      coverage_status: "tender_accepted",
      policy_number: "GL-88",
      policy_start: "2023-01-01",
      policy_end: "2024-01-01",
      limits: { per_occurrence: 1000000, aggregate: 2000000.4 },
      deductible: 2500,
    });
    expect(card.title).toBe("Additional Insured");
    expect(card.policyNumber).toBe("GL-88");
    expect(card.fields).toEqual([
      { label: "Status", value: "Tender Accepted" },
      { label: "Basis", value: "Additional Insured" },
      { label: "Policy number", value: "GL-88" },
      { label: "Period", value: "01/01/2023 – 01/01/2024" },
      { label: "Per occurrence", value: "$1,000,000" },
      { label: "Aggregate", value: "$2,000,000" },
      { label: "Deductible", value: "$2,500" },
    ]);
  });

  it("prefers the top-level limit and shows a dash for a missing start", () => {
    const card = coverageCard({
      per_occurrence_limit: 500000,
      limits: { per_occurrence: 1 },
      policy_end: "2025-06-30",
    });
    expect(card.title).toBe("Coverage");
    expect(card.fields).toEqual([
      { label: "Status", value: "Not extracted" },
      { label: "Basis", value: "Not extracted" },
      { label: "Period", value: "— – 06/30/2025" },
      { label: "Per occurrence", value: "$500,000" },
    ]);
  });
});
