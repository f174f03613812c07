import { describe, expect, it } from "vitest";
import {
  citationKey,
  confidenceLabel,
  formatPercent,
  inferredPage,
  locationBasis,
  locatorParts,
  needsReview,
  summarizeCitations,
  type CitationRecord,
} from "./evidenceTrace";
import { passageQuality } from "./passageQuality";

describe("locatorParts", () => {
  it.each([
    ["one page", { page_start: 3, page_end: 3 }, ["p.3"]],
    ["a page range", { page_start: 3, page_end: 5 }, ["p.3-5"]],
    ["only characters", { char_start: 10, char_end: 90 }, ["chars 10-90"]],
    [
      "characters beside a page are left out",
      { page_start: 2, char_start: 1, char_end: 5 },
      ["p.2"],
    ],
    [
      "lines and Bates",
      { line_start: 4, line_end: 9, bates_start: "D001", bates_end: "D001" },
      ["Text lines 4-9", "Bates D001"],
    ],
    ["an empty Bates start", { bates_start: "", char_start: 0, char_end: 4 }, ["chars 0-4"]],
    ["only one end of a character range", { char_start: 10 }, []],
  ])("%s", (_name, location, parts) => {
    expect(locatorParts({ document_id: 1, source_locator: location })).toEqual(parts);
  });

  it("prefers the evidence trace's location over the citation's and the chunk metadata's", () => {
    const c: CitationRecord = {
      evidence_trace: { source: { source_location: { page_start: 1 } } },
      source_locator: { page_start: 2 },
      chunk_metadata: { source_locator: { page_start: 3 } },
    };
    expect(locatorParts(c)).toEqual(["p.1"]);
    expect(locatorParts({ chunk_metadata: { source_locator: { page_start: 3 } } })).toEqual([
      "p.3",
    ]);
  });
});

describe("locationBasis", () => {
  it.each<[string, CitationRecord, string]>([
    [
      "a page location with its basis",
      {
        page: 9,
        source_locator: { page_start: 2, confidence: { page_numbers: "form_feed_pages" } },
      },
      "page location (form feed pages)",
    ],
    [
      "a page location without a basis",
      { source_locator: { page_start: 2, confidence: { page_numbers: "unavailable" } } },
      "page location",
    ],
    ["a cited page over a page mention", { page: 4, quote: "see page 7" }, "cited page"],
    ["a page mention", { quote: "as stated on Pg. # 12 of the report" }, "inferred page"],
    [
      "a mention that is not a word start",
      { quote: "the sleep 12 hours", source_locator: { char_start: 1, char_end: 2 } },
      "text range",
    ],
    ["exact offsets", { source_locator: { char_offsets: "exact" } as never }, "partial location"],
    [
      "exact offsets in the confidence",
      { source_locator: { confidence: { char_offsets: "exact" } } },
      "exact text match",
    ],
    [
      "normalised offsets",
      { source_locator: { confidence: { char_offsets: "normalized_whitespace" } } },
      "whitespace-normalized text match",
    ],
    ["lines", { source_locator: { line_start: 3 } }, "text lines"],
    ["Bates", { source_locator: { bates_start: "X1" } }, "Bates/page candidate"],
    ["an empty location", { source_locator: {} }, "partial location"],
    ["nothing", {}, "not located"],
  ])("%s", (_name, citation, basis) => {
    expect(locationBasis(citation)).toBe(basis);
  });

  it("reads no page from a zero or a five-digit number", () => {
    expect(inferredPage({ quote: "page 0 and p.12345" })).toBeNull();
    expect(inferredPage({ quote: "(p.3)" })).toBe(3);
  });
});

describe("citation summaries", () => {
  it("formats percents with halves upward and keys with empty parts", () => {
    expect([
      formatPercent(0.874),
      formatPercent(0.125),
      formatPercent(null),
      formatPercent(NaN),
    ]).toEqual(["87%", "13%", null, null]);
    expect(citationKey({ document_id: 12 })).toBe("12::");
    expect(citationKey({ document_id: 0, page: 1 })).toBe("");
  });

  it("reads confidence from the trace first, then the citation, skipping nulls", () => {
    const c: CitationRecord = {
      evidence_trace: {
        trace_status: "repaired_to_chunk",
        confidence: { rerank_score: null, retrieval: 0.914 },
      },
      rerank_score: 0.2,
    };
    expect(confidenceLabel(c)).toBe("nearest passage 91%");
    expect(confidenceLabel({ cosine_similarity: "0.5" })).toBe("50% match");
    expect(confidenceLabel({ cosine_similarity: "high" })).toBe("available");
  });

  it("counts an unlocated chunk_explicit citation as needing review and not exact", () => {
    const unlocated: CitationRecord = {
      document_id: 1,
      evidence_trace: { trace_status: "chunk_explicit" },
    };
    const located: CitationRecord = {
      document_id: 2,
      page: 3,
      evidence_trace: { trace_status: "page_explicit", extraction_refs: [1] },
    };
    const repaired: CitationRecord = {
      document_id: 3,
      chunk_index: 0,
      source_locator: { page_start: 1 },
      evidence_trace: { trace_status: "repaired_to_chunk" },
    };
    expect(needsReview(unlocated)).toBe(true);
    expect(summarizeCitations([unlocated, located, repaired, { page: 1 }])).toEqual({
      total: 3,
      traced: 3,
      passage: 2,
      extractionLinked: 1,
      documentOnly: 0,
      sourceLocated: 2,
      exact: 1,
      repaired: 1,
      needsReview: 1,
    });
  });
});

describe("passageQuality", () => {
  it.each([
    ["23 characters", "abcdefghij klmnopqrstuv", "too short"],
    [
      "clean testimony",
      "The plaintiff testified that the scaffold plank shifted when he stepped onto it.",
      "",
    ],
    [
      "two e-mail addresses",
      "Please forward to jane.doe@firm.com and copy bob@carrier.co for the file today.",
      "email header/routing text",
    ],
    [
      "header words",
      "From: Jane Smith Sent: Monday Subject: Site visit follow up notes for the file",
      "email header/routing text",
    ],
    [
      "a mailto link",
      "Reach the adjuster at mailto:someone regarding this claim and its reserve.",
      "email header/routing text",
    ],
    [
      "a replacement character",
      "The worker fell from the \uFFFD ladder on the third floor of the site.",
      "noisy OCR",
    ],
    [
      "a (cid:) glyph",
      "The worker fell (cid:12) from the ladder on the third floor of the site.",
      "noisy OCR",
    ],
    ["broken tokens", "a b c d e f g h i j k l m n o p q r s t u v w x y z aa bb", "noisy OCR"],
    ["mostly symbols", "§§§ ¶¶¶ ••• ▪▪▪ ◆◆◆ word more text here", "noisy OCR"],
  ])("%s", (_name, text, verdict) => {
    expect(passageQuality(text)).toBe(verdict);
  });
});
