import { describe, expect, it } from "vitest";
import type { CaseRecord } from "./caseRecord";
import { defenseCounsel, headerFacts } from "./posture";

const counsel = (...entries: [string, string][]) =>
  entries.map(([role, counsel_firm_name]) => ({ role, counsel_firm_name }));

describe("defenseCounsel", () => {
  it.each<[string, CaseRecord, string | null]>([
    [
      "repeated firm across defendant roles",
      {
        current_counsel: counsel(
          ["defendant", "Baxter & Lowe"],
          ["third_party_defendant", "Ruiz LLP"],
          ["defendant", "Baxter & Lowe"],
        ),
      },
      "Baxter & Lowe +1 more",
    ],
    [
      "three distinct firms",
      {
        current_counsel: counsel(
          ["defendant", "A"],
          ["defendant", "B"],
          ["third_party_defendant", "C"],
        ),
      },
      "A +2 more",
    ],
    [
      "plaintiff counsel and blank names ignored",
      { current_counsel: counsel(["plaintiff", "P"], ["defendant", " "], ["defendant", "D"]) },
      "D",
    ],
    ["no counsel: the defense firm", { defense_firm: "Carver Firm" }, "Carver Firm"],
    ["nothing at all", {}, null],
  ])("%s", (_name, record, expected) => {
    expect(defenseCounsel(record)).toBe(expected);
  });
});

describe("headerFacts", () => {
  it("shows no facts for a case without any", () => {
    expect(headerFacts({ case_caption: "X" })).toEqual([]);
  });

  it("shows only the facts that have values, in order and in display form", () => {
    const facts = headerFacts({
      county: "KINGS",
      claim: { employer: "Skyline Builders" },
      accident_date: "2024-03-09",
      case_status: "trial_ready",
      case_briefing: { generated_at: "not a date" },
    });
    expect(facts).toEqual([
      { label: "Venue", value: "Kings County" },
      { label: "Employer", value: "Skyline Builders" },
      { label: "Accident", value: "03/09/2024" },
      { label: "Status", value: "Trial Ready" },
    ]);
  });

  it("takes the later of analysis and briefing as Updated", () => {
    const facts = headerFacts({
      document_intelligence: { last_analyzed_at: "2026-02-01T10:00:00Z" },
      case_briefing: { generated_at: "2026-03-05T10:00:00Z" },
    });
    expect(facts).toEqual([{ label: "Updated", value: "Mar 5, 2026" }]);
  });
});
