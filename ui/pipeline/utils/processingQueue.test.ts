import { describe, expect, it } from "vitest";
import {
  isActionableFailure,
  nonTextKind,
  queueCounts,
  readQueueStats,
  retryOutcome,
  rowView,
  type QueueRow,
} from "./processingQueue";

const row = (fields: Partial<QueueRow> = {}): QueueRow => ({ document_id: 1, ...fields });

describe("non-text classification and actionable failures", () => {
  it.each<[string, Partial<QueueRow>, string | null, boolean]>([
    [
      "photograph",
      { stage: "failed", error_message: "Image is a Photograph" },
      "photograph",
      false,
    ],
    ["media file", { stage: "failed", error_message: "media file (mp4)" }, "media", false],
    [
      "not OCR-applicable",
      { stage: "failed", error_message: "Not OCR-applicable" },
      "media",
      false,
    ],
    [
      "no text recoverable",
      { stage: "failed", error_message: "NO_TEXT_RECOVERABLE: blank pages" },
      "no readable text",
      false,
    ],
    // Only at the start does the marker classify.
    [
      "marker mid-text",
      { stage: "failed", error_message: "ocr said no_text_recoverable: x" },
      null,
      true,
    ],
    ["a real failure", { stage: "failed", error_message: "corrupt PDF" }, null, true],
    ["failed without a message", { stage: "failed" }, null, true],
    ["not failed", { stage: "queued", error_message: "photograph" }, null, false],
    ["service says failure", { stage: "queued", actionable_failure: true }, null, true],
    [
      "service overrules",
      { stage: "failed", error_message: "corrupt", actionable_failure: false },
      null,
      false,
    ],
  ])("%s", (_what, fields, kind, actionable) => {
    expect(nonTextKind(row(fields))).toBe(kind);
    expect(isActionableFailure(row(fields))).toBe(actionable);
  });
});

describe("rowView", () => {
  it.each<[string, Partial<QueueRow>, string, string, [boolean, boolean, boolean]]>([
    // [badge text, tone, [process, retry, dismiss]]
    ["staged", { stage: "staged" }, "staged", "accent", [true, false, false]],
    [
      "extraction",
      { stage: "text_extraction" },
      "text extraction",
      "accent",
      [false, false, false],
    ],
    ["violet", { stage: "extraction" }, "extraction", "violet", [false, false, false]],
    ["unknown stage", { stage: "grok_triage" }, "grok triage", "neutral", [false, false, false]],
    [
      "no readable text",
      { stage: "failed", error_message: "no_text_recoverable: 0 chars" },
      "no readable text",
      "neutral",
      [false, false, true],
    ],
    [
      "failure overruled",
      { stage: "failed", error_message: "corrupt", actionable_failure: false },
      "failed",
      "failure",
      [false, false, true],
    ],
    ["retryable failure", { stage: "failed" }, "failed", "failure", [false, true, true]],
    [
      "decision failure",
      { stage: "failed", retryable: false },
      "failed",
      "failure",
      [false, false, true],
    ],
    [
      "legacy failure",
      { stage: "failed", is_legacy: true },
      "legacy — no worker",
      "warning",
      [false, true, true],
    ],
  ])("%s", (_what, fields, text, tone, [process, retry, dismiss]) => {
    const view = rowView(row(fields));
    expect(view.badge).toMatchObject({ text, tone });
    expect([view.canProcess, view.canRetry, view.canDismiss]).toEqual([process, retry, dismiss]);
  });

  it("names a row without a file name and type by its document", () => {
    expect(rowView(row({ document_id: 9, case_id: 4, priority: 2 }))).toMatchObject({
      title: "Document #9",
      caseLine: "Case 4 · — · Priority 2",
    });
  });
});

describe("readQueueStats", () => {
  it("takes the first counter present, else 0", () => {
    expect(
      readQueueStats({
        by_stage: { queued: 5, failed: 2 },
        canonical_truth: { operational_buckets: { active: 3, pending_runnable: 7 } },
        in_flight: 99,
        needs_review: 1,
        completed_7d: 1200,
        worker_available: "yes",
        retryable_failures: "12",
        decision_failures: 0,
      }),
    ).toEqual({
      queued: 5,
      needsReview: 1,
      processing: 3,
      ready: 7,
      attention: 2,
      completed: 1200,
      workerAvailable: false,
      retryableFailures: null,
      decisionFailures: 0,
    });
    expect(
      readQueueStats({ queued: 0, by_stage: { queued: 5 }, active: 1, in_flight: 4 }),
    ).toMatchObject({ queued: 0, processing: 1, ready: 0, attention: 0 });
  });
});

describe("queueCounts", () => {
  const failed = (retryable?: boolean) => row({ stage: "failed", retryable });

  it("reports the portfolio's totals with the rest as additional", () => {
    const rows = [failed(), failed(), failed(true), failed(), row({ stage: "queued" })];
    const stats = readQueueStats({ retryable_failures: 12 });
    expect(queueCounts(rows, stats)).toMatchObject({
      retryableFailures: 12,
      decisionFailures: 0,
      additional: 8,
    });
  });

  it("falls back to this page's counts, and never goes below zero", () => {
    const rows = [failed(), failed(false), row({ stage: "failed", error_message: "photograph" })];
    expect(queueCounts(rows, readQueueStats({}))).toMatchObject({
      retryableFailures: 1,
      decisionFailures: 1,
      additional: 0,
    });
    expect(queueCounts(rows, readQueueStats({ retryable_failures: 0 }))).toMatchObject({
      retryableFailures: 0,
      additional: 0,
    });
  });

  it("lists each staged case once in order of first appearance", () => {
    const rows = [7, 3, 7].map((case_id) => row({ stage: "staged", case_id }));
    rows.push(
      row({ stage: "staged", is_legacy: true, case_id: 3 }),
      row({ stage: "queued", case_id: 1 }),
    );
    expect(queueCounts(rows, null)).toMatchObject({ staged: 4, legacy: 1, stagedCases: [7, 3] });
  });
});

describe("retryOutcome", () => {
  it.each<[object, object | null]>([
    [
      { status: "reprocessing", work: "ocr_reindex", chunks_indexed: 14 },
      { kind: "ok", text: "Re-OCR + indexed (14 chunks) — now queryable" },
    ],
    [
      { status: "reprocessing", work: "ocr_reindex" },
      { kind: "ok", text: "Re-OCR + indexed (0 chunks) — now queryable" },
    ],
    [
      { status: "reprocessing" },
      { kind: "ok", text: "Intelligence re-extraction started — row updates on next refresh" },
    ],
    [
      { status: "not_implemented" },
      { kind: "warn", text: "Retry not available — re-upload the source file.", detail: null },
    ],
    [
      { status: "needs_decision" },
      {
        kind: "warn",
        text: "Retry limit reached — dismiss this item or upload a new source file.",
      },
    ],
    [
      { status: "dismissed", detail: "Already dismissed" },
      { kind: "warn", text: "Already dismissed", detail: null },
    ],
    [{ status: "failed" }, { kind: "err", text: "Retry failed (error)" }],
    [
      { status: "failed", reason: "locked" },
      { kind: "err", text: "Retry failed (locked)" },
    ],
    [
      { status: "failed", detail: "upstream 502 bad gateway" },
      {
        kind: "err",
        text: "The server is temporarily unreachable. Try again in a moment.",
        detail: "upstream 502 bad gateway",
      },
    ],
    [{ status: "queued" }, null],
    [{}, null],
  ])("%j", (answer, outcome) => {
    const result = retryOutcome(answer);
    if (outcome === null) expect(result).toBeNull();
    else expect(result).toMatchObject(outcome);
  });
});
