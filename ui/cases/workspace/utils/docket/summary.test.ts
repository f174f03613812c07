import { describe, expect, it } from "vitest";
import {
  calloutStorageKey,
  mirrorCounts,
  sameIndexSources,
  sourceText,
  tileCounts,
} from "./summary";
import type { DocketResponse } from "./types";

const entries: DocketResponse["entries"] = [
  { id: 1, entry_kind: "document", acquisition_status: "acquired" },
  { id: 2, entry_kind: "document" },
  { id: 3, entry_kind: "event" },
  {
    id: 4,
    entry_kind: "document",
    source_is_primary: false,
    source_case_number: "150001/2024",
    source_caption: "Smith v. Acme",
  },
  { id: 5, entry_kind: "event", source_is_primary: false, source_case_number: "150001/2024" },
  { id: 6, entry_kind: "event", source_is_primary: false, unicourt_case_id: "UC-77" },
  { id: 7, entry_kind: "event", source_is_primary: false, source_caption: "Jones v. Acme" },
];

describe("the docket's counts", () => {
  it("counts from the rows what the summary leaves out; tiles show 0", () => {
    const docket = { summary: { total: 40, acquired: 2 }, entries };
    expect(mirrorCounts(docket)).toEqual({ total: 40, events: 4, documents: 3, acquired: 2 });
    expect(mirrorCounts({ entries })).toMatchObject({ total: 7, acquired: 1 });
    expect(tileCounts(docket)).toEqual({
      total: 40,
      events: 0,
      documents: 0,
      acquired: 2,
      high_value: 0,
    });
  });
});

describe("same-index sources", () => {
  it("are the distinct non-primary sources with their captions", () => {
    expect(sameIndexSources({ entries }).map(sourceText)).toEqual([
      "150001/2024 (Smith v. Acme)",
      "UC-77",
      "Jones v. Acme",
    ]);
    expect(sourceText({ index: null, caption: null })).toBe("a related source");
    expect(sameIndexSources({ entries: entries.slice(0, 3) })).toEqual([]);
  });

  it("dismissals are keyed by case, else index, else 'case'", () => {
    expect(calloutStorageKey("mirror", { case_id: 12, nyscef_index_number: "1/24" })).toBe(
      "docket-callout-dismissed:mirror:12",
    );
    expect(calloutStorageKey("same-index", { nyscef_index_number: "1/24" })).toBe(
      "docket-callout-dismissed:same-index:1/24",
    );
    expect(calloutStorageKey("mirror", {})).toBe("docket-callout-dismissed:mirror:case");
  });
});
