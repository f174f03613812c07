import { describe, expect, it } from "vitest";
import { filterRail, railRecordsLabel } from "./caseRail";

describe("filterRail", () => {
  const rows = [
    { id: 1, case_caption: "SMITH v. Acme" },
    { id: 2, case_caption: "", claimant_name: "Osmiła Nowak" },
    { id: 3, case_caption: "Jones v. Builders" },
  ];
  it("keeps captions (else claimant names) containing the trimmed text in any case", () => {
    expect(filterRail(rows, "  SMI ").map((r) => r.id)).toEqual([1, 2]);
    expect(filterRail(rows, "").map((r) => r.id)).toEqual([1, 2, 3]);
  });
});

describe("railRecordsLabel", () => {
  it.each([
    [{}, "Awaiting records"],
    [{ doc_count: 0, docket_entry_count: 0, last_docket_count: 9 }, "Awaiting records"],
    [{ doc_count: 3, last_docket_count: 12 }, "3 acquired · 12 docket"],
    [{ doc_count: 12, docket_entry_count: 4 }, "12 docs"],
    [{ doc_count: 0, docket_entry_count: 5 }, "0 acquired · 5 docket"],
  ])("%j reads %j", (row, label) => {
    expect(railRecordsLabel({ id: 1, ...row })).toBe(label);
  });
});
