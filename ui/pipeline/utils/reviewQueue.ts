import type { ActionOutcome } from "../components/ActionFeedback";
import { humanizeActionError } from "./humanizeActionError";

const count = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v > 0 ? v : 0);

export interface CleanupCounts {
  waiting: number;
  reclassify: number;
  clearNow: number;
  pending: number;
  clearable: number;
}

export function cleanupCounts(preview: {
  reclassify?: unknown;
  poor_ocr_clear_now?: unknown;
  poor_ocr_pending_reclassify?: unknown;
  review_queue?: unknown;
}): CleanupCounts {
  const reclassify = count(preview.reclassify);
  const clearNow = count(preview.poor_ocr_clear_now);
  return {
    waiting: count(preview.review_queue),
    reclassify,
    clearNow,
    pending: count(preview.poor_ocr_pending_reclassify),
    clearable: reclassify + clearNow,
  };
}

export function cleanupOutcomeText(answer: {
  queued?: unknown;
  already_running?: unknown;
}): string {
  const queued = count(answer.queued);
  if (queued === 0) {
    return "Nothing needed clearing — the queue is already as clean as it can get automatically.";
  }
  if (answer.already_running === true) {
    return "A cleanup is already running. The counts update as it works.";
  }
  return `Cleanup started on ${queued.toLocaleString()} ${queued === 1 ? "document" : "documents"}. It continues in the background — you can leave this page.`;
}

export type BarTone = "success" | "warning" | "failure";

/** Above 0.8 success, above 0.5 warning, otherwise failure. */
export const confidenceBarTone = (value: number): BarTone =>
  value > 0.8 ? "success" : value > 0.5 ? "warning" : "failure";

export type StagingTone = "warning" | "success" | "failure" | "neutral";

export function stagingStatusTone(status: string | null | undefined): StagingTone {
  switch (status) {
    case "pending":
      return "warning";
    case "approved":
      return "success";
    case "rejected":
      return "failure";
    default:
      return "neutral";
  }
}

/** A review item's current type: `document_type`, else `ai_doc_class`, else "unknown". */
export const reviewItemType = (item: {
  document_type?: string | null;
  ai_doc_class?: string | null;
}): string => item.document_type || item.ai_doc_class || "unknown";

/** A failed action: "<prefix><humanised summary>", with the raw message as its detail. */
export function failureOutcome(prefix: string, error: unknown): ActionOutcome {
  const { summary, detail } = humanizeActionError(
    error instanceof Error ? error.message : String(error),
  );
  return { kind: "err", text: `${prefix}${summary}`, detail };
}

/** The outcome of a bulk reject: every success, or the counts with one line per failure. */
export function bulkRejectOutcome(
  total: number,
  failures: readonly { intakeId: number; message: string }[],
): ActionOutcome {
  if (failures.length === 0) {
    return { kind: "ok", text: `Rejected ${total} staged ${total === 1 ? "file" : "files"}.` };
  }
  return {
    kind: "err",
    text: `Rejected ${total - failures.length} of ${total} — ${failures.length} failed.`,
    detail: failures.map((f) => `intake #${f.intakeId}: ${f.message}`).join("\n"),
  };
}
