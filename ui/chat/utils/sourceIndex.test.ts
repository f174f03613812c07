import { describe, expect, it } from "vitest";
import type { CitationRecord } from "./evidenceTrace";
import { citationDetails, distinctCitations, groupSources } from "./sourceIndex";

const located = (document_id: number, page: number): CitationRecord => ({
  document_id,
  page,
  evidence_trace: { trace_status: "chunk_explicit" },
});
const review = (document_id: number, chunk_index: number): CitationRecord => ({
  document_id,
  chunk_index,
  evidence_trace: { trace_status: "chunk_missing" },
});

describe("Source Index grouping", () => {
  const citations = distinctCitations([
    located(1, 1),
    { filename: "no document" },
    located(2, 4),
    review(3, 0),
    located(1, 1),
    review(2, 7),
    located(1, 2),
  ]);

  it("drops citations without a document and repeated keys", () => {
    expect(citations).toHaveLength(5);
  });

  it("groups by first appearance with documents needing review first", () => {
    expect(groupSources(citations, false).map((g) => [g.documentId, g.citations.length])).toEqual([
      ["2", 2],
      ["3", 1],
      ["1", 2],
    ]);
  });

  it("keeps only citations needing review, and their groups, under the review filter", () => {
    expect(
      groupSources(citations, true).map((g) => [
        g.documentId,
        g.citations.map((c) => c.chunk_index),
      ]),
    ).toEqual([
      ["2", [7]],
      ["3", [0]],
    ]);
  });
});

describe("citationDetails", () => {
  it.each<[string, CitationRecord, string | null, string, number, string[]]>([
    [
      "chunk and page without repeating the page locator",
      { chunk_index: 2, page: 3 },
      "88%",
      "p.3 · Text lines 4-9",
      2,
      ["ch.2 · p.3", "88%", "text lines 4-9", "2 evidence rows"],
    ],
    [
      "a character range",
      { chunk_index: 0 },
      null,
      "chars 10-90",
      1,
      ["ch.0", "character range 10-90", "1 evidence row"],
    ],
    ["the page when there is no locator", { page: 5 }, null, "", 0, ["p.5"]],
  ])("%s", (_name, citation, percent, locator, rows, expected) => {
    expect(citationDetails(citation, percent, locator, rows)).toEqual(expected);
  });
});
