import { describe, expect, it } from "vitest";
import {
  failureReason,
  failuresHeader,
  intelligenceStripParts,
  isRetryable,
  recoveryTexts,
  retryTrackingDone,
  stripExpandable,
  stripParts,
  stripValues,
} from "./ingestionStrip";

const texts = (parts: { text: string }[]) => parts.map((p) => p.text);

describe("file ingestion strip", () => {
  it("reads counts from the breakdown when it has them, else from the integrity record", () => {
    const integrity = { received: 12, processed: 9, processing: 1, failed: 2, junk: 1, skipped: 3 };
    expect(texts(stripParts(stripValues(integrity, null, null)))).toEqual([
      "File ingestion",
      "12 received",
      "· 9 ingestion complete",
      "· 1 processing",
      "· 2 file failures",
      "· 1 junk — decide",
      "· 3 skipped",
    ]);
    const breakdown = {
      file_ingestion: { text_extracted: 7, failed: 1, processing: 0, unaccounted: 2 },
      non_text: { total: 2, photographs: 2, media: 0 },
      no_text_found: 1,
      blank: 1,
    };
    const parts = stripParts(stripValues({ ...integrity, dismissed: 1 }, breakdown, null));
    expect(texts(parts)).toEqual([
      "File ingestion",
      "12 received",
      "· 7 text extracted",
      "· 2 unaccounted",
      "· 1 file failure",
      "· 1 junk — decide",
      "· 2 non-text photographs & media",
      "· 2 no text found",
      "· 1 dismissed record (history)",
    ]);
    expect(parts[6].title).toBe(
      "2 photographs · 0 media (video/audio) — classified as non-text material, filed under Media & Exhibits",
    );
  });

  it.each<[string, object, boolean]>([
    ["failures", { received: 3, failed: 1 }, true],
    ["junk", { received: 3, junk: 1 }, true],
    ["dismissed", { received: 3, dismissed: 2 }, true],
    ["only processed and skipped", { received: 3, processed: 2, skipped: 1 }, false],
  ])("expands with %s: %s", (_what, integrity, expandable) =>
    expect(stripExpandable(stripValues(integrity as { received: number }, null, null))).toBe(
      expandable,
    ),
  );

  it("counts dismissed entries loaded when the record has no count", () => {
    expect(stripValues({ received: 2 }, null, 3).dismissed).toBe(3);
    expect(stripValues({ received: 2, dismissed: 0 }, null, 3).dismissed).toBe(0);
  });

  it.each<[object | null, object | null, boolean]>([
    [{ received: 2, failed: 0 }, null, true],
    [{ received: 2, failed: 1 }, null, false],
    [{ received: 2, failed: 1 }, { recovery: { retryable: 0 } }, true],
    [{ received: 2, failed: 0 }, { recovery: { retryable: 2 } }, false],
  ])("bulk retry followed: %j %j done %s", (integrity, breakdown, done) =>
    expect(
      retryTrackingDone(integrity as { received: number } | null, breakdown as object | null),
    ).toBe(done),
  );
});

describe("failures", () => {
  it.each<[object, boolean]>([
    [{ document_id: 1, retry_count: 5 }, false],
    [{ document_id: 1, retry_count: 5, retry_limit: 8 }, true],
    [{ document_id: 1, retry_count: 0, retryable: false }, false],
    [{ document_id: 1 }, true],
  ])("%j retryable: %s", (entry, retryable) =>
    expect(isRetryable(entry as { document_id: number })).toBe(retryable),
  );

  it("says how many may be retried and how many need a decision", () => {
    expect(failuresHeader([{ document_id: 1 }, { document_id: 2, retry_count: 5 }])).toBe(
      "1 eligible for retry through the durable pipeline · 1 reached the retry limit and need a decision",
    );
    expect(failuresHeader([{ document_id: 2, retry_count: 5 }])).toBe(
      "No failures remain eligible for another retry · 1 reached the retry limit and need a decision",
    );
  });

  it.each<[object, string]>([
    [
      { document_id: 1, reason: "encrypted", retry_count: 1 },
      "File recovery: encrypted · 1 prior retry",
    ],
    [
      { document_id: 1, reason: "no model", kind: "intelligence", retry_count: 2 },
      "Intelligence extraction: no model · 2 prior retries",
    ],
    [{ document_id: 1, reason: "corrupt" }, "File recovery: corrupt"],
  ])("%j reads %s", (entry, text) =>
    expect(failureReason(entry as { document_id: number })).toBe(text),
  );
});

describe("case intelligence strip", () => {
  it("is hidden without buckets or documents", () => {
    expect(intelligenceStripParts(null)).toBeNull();
    expect(intelligenceStripParts({ received_total: 0, operational_buckets: {} })).toBeNull();
    expect(intelligenceStripParts({ received_total: 4 })).toBeNull();
  });

  it("lists the states that have documents and takes the failure tone for attention", () => {
    const strip = intelligenceStripParts({
      received_total: 9,
      operational_buckets: { complete: 5, active: 1, attention_required: 2, accepted_terminal: 1 },
    })!;
    expect(texts(strip.parts)).toEqual([
      "Case intelligence",
      "9 documents",
      "· 5 current",
      "· 1 processing",
      "· 2 need attention",
      "· 1 need no intelligence",
    ]);
    expect(strip.failure).toBe(true);
  });
});

describe("portfolio recovery texts", () => {
  it.each<[object, string | null, string | null, boolean]>([
    [{ totals: {} }, null, null, true],
    [
      { totals: { empty_ocr_candidates: 3, failures: 2, cases: 2 } },
      "5 documents across 2 cases can still be recovered — 3 produced no readable text, and 2 failed outright.",
      null,
      false,
    ],
    [
      { totals: { failures: 1, cases: 1 } },
      "1 document across 1 case can still be recovered — 1 failed outright.",
      null,
      false,
    ],
    [
      { totals: { empty_ocr_candidates: 1200, cases: 3 } },
      `${(1200).toLocaleString()} documents across 3 cases can still be recovered — ${(1200).toLocaleString()} produced no readable text.`,
      null,
      false,
    ],
    [
      { totals: { needs_decision: 3 } },
      null,
      "3 documents reached the five-attempt limit and now need an operator decision. They will not be retried again automatically.",
      false,
    ],
  ])("%j", (preview, recoverableLine, decisionsLine, nothing) => {
    const t = recoveryTexts(preview);
    expect(t.recoverableLine).toBe(recoverableLine);
    expect(t.decisionsLine).toBe(decisionsLine);
    expect(t.nothing).toBe(nothing);
  });
});
