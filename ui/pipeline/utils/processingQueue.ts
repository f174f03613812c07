import type { RetryAnswer } from "../api/retryDocument";
import { humanizeActionError } from "./humanizeActionError";

/** One row of the processing queue. */
export interface QueueRow {
  queue_id?: number | null;
  document_id: number;
  filename?: string | null;
  case_id?: number | null;
  document_type?: string | null;
  priority?: number | null;
  stage?: string | null;
  error_message?: string | null;
  retry_count?: number | null;
  retryable?: boolean | null;
  needs_decision?: boolean | null;
  is_legacy?: boolean | null;
  actionable_failure?: boolean | null;
}

export type NonTextKind = "photograph" | "media" | "no readable text";

/** A failed row whose message says it holds no text to extract: a finished answer, not a fault. */
export function nonTextKind(row: QueueRow): NonTextKind | null {
  if (row.stage !== "failed" || !row.error_message) return null;
  const message = row.error_message.toLowerCase();
  if (message.includes("photograph")) return "photograph";
  if (message.includes("media file") || message.includes("not ocr-applicable")) return "media";
  if (message.startsWith("no_text_recoverable:")) return "no readable text";
  return null;
}

/** The service's verdict when it gives one; else a failed row that is not non-text material. */
export function isActionableFailure(row: QueueRow): boolean {
  if (row.actionable_failure === true) return true;
  if (row.actionable_failure !== undefined && row.actionable_failure !== null) return false;
  return row.stage === "failed" && nonTextKind(row) === null;
}

export type StageTone = "accent" | "neutral" | "violet" | "success" | "failure" | "warning";

export function stageTone(stage: string | null | undefined): StageTone {
  switch (stage) {
    case "staged":
    case "text_extraction":
    case "triage":
      return "accent";
    case "extraction":
      return "violet";
    case "complete":
      return "success";
    case "failed":
      return "failure";
    default:
      return "neutral";
  }
}

export interface RowBadge {
  text: string;
  tone: StageTone;
  hover?: string;
}

/** What one row shows and offers. */
export interface RowView {
  title: string;
  caseLine: string;
  badge: RowBadge;
  actionable: boolean;
  canProcess: boolean;
  canRetry: boolean;
  canDismiss: boolean;
  nonText: boolean;
}

export function rowView(row: QueueRow): RowView {
  const kind = nonTextKind(row);
  const actionable = isActionableFailure(row);
  let badge: RowBadge;
  if (row.is_legacy) {
    badge = {
      text: "legacy — no worker",
      tone: "warning",
      hover: "Legacy queued row — no worker consumes this stage; it will not advance.",
    };
  } else if (kind) {
    badge = {
      text: kind,
      tone: "neutral",
      hover: "Classified as non-text material — a finished answer, not a processing failure.",
    };
  } else if (actionable) {
    badge = { text: "failed", tone: "failure" };
  } else {
    const stage = row.stage ?? "";
    badge = { text: stage.replaceAll("_", " "), tone: stageTone(stage) };
  }
  return {
    title: row.filename || `Document #${row.document_id}`,
    caseLine: `Case ${row.case_id ?? ""} · ${row.document_type || "—"} · Priority ${row.priority ?? ""}`,
    badge,
    actionable,
    canProcess: row.stage === "staged",
    canRetry: actionable && row.retryable !== false,
    canDismiss: row.stage === "failed" || actionable,
    nonText: kind !== null,
  };
}

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

function pick(body: Record<string, unknown>, paths: readonly string[]): number {
  for (const path of paths) {
    let value: unknown = body;
    for (const key of path.split(".")) {
      value =
        value && typeof value === "object" ? (value as Record<string, unknown>)[key] : undefined;
    }
    if (finite(value)) return value;
  }
  return 0;
}

/** The counters the status tiles and the queue banners read. */
export interface QueueStats {
  queued: number;
  needsReview: number;
  processing: number;
  ready: number;
  attention: number;
  completed: number;
  workerAvailable: boolean;
  retryableFailures: number | null;
  decisionFailures: number | null;
}

export function readQueueStats(body: Record<string, unknown>): QueueStats {
  return {
    queued: pick(body, ["queued", "by_stage.queued"]),
    needsReview: pick(body, ["needs_review"]),
    processing: pick(body, ["active", "canonical_truth.operational_buckets.active", "in_flight"]),
    ready: pick(body, ["pending_runnable", "canonical_truth.operational_buckets.pending_runnable"]),
    attention: pick(body, ["failed_attention", "by_stage.failed"]),
    completed: pick(body, ["completed_7d"]),
    workerAvailable: body.worker_available === true,
    retryableFailures: finite(body.retryable_failures) ? body.retryable_failures : null,
    decisionFailures: finite(body.decision_failures) ? body.decision_failures : null,
  };
}

export interface QueueCounts {
  legacy: number;
  staged: number;
  retryableFailures: number;
  decisionFailures: number;
  additional: number;
  /** Cases with staged rows, each once, in order of first appearance. */
  stagedCases: number[];
}

/** The banner counts: the portfolio's totals when the statistics give them, else this page's. */
export function queueCounts(rows: readonly QueueRow[], stats: QueueStats | null): QueueCounts {
  let retryableHere = 0;
  let decisionsHere = 0;
  const stagedCases: number[] = [];
  for (const row of rows) {
    if (isActionableFailure(row)) {
      if (row.retryable === false) decisionsHere += 1;
      else retryableHere += 1;
    }
    if (row.stage === "staged" && finite(row.case_id) && !stagedCases.includes(row.case_id)) {
      stagedCases.push(row.case_id);
    }
  }
  const retryableFailures = stats?.retryableFailures ?? retryableHere;
  const decisionFailures = stats?.decisionFailures ?? decisionsHere;
  return {
    legacy: rows.filter((r) => r.is_legacy).length,
    staged: rows.filter((r) => r.stage === "staged").length,
    retryableFailures,
    decisionFailures,
    additional: Math.max(retryableFailures + decisionFailures - retryableHere - decisionsHere, 0),
    stagedCases,
  };
}

export interface RowOutcome {
  kind: "ok" | "warn" | "err";
  text: string;
  detail: string | null;
}

const humanized = (kind: RowOutcome["kind"], text: string): RowOutcome => {
  const { summary, detail } = humanizeActionError(text);
  return { kind, text: summary, detail };
};

/** What a row says after its retry was answered; none for an answer it does not know. */
export function retryOutcome(answer: RetryAnswer): RowOutcome | null {
  const detail = typeof answer.detail === "string" && answer.detail.trim() ? answer.detail : null;
  switch (answer.status) {
    case "reprocessing":
      return {
        kind: "ok",
        text:
          answer.work === "ocr_reindex"
            ? `Re-OCR + indexed (${answer.chunks_indexed ?? 0} chunks) — now queryable`
            : "Intelligence re-extraction started — row updates on next refresh",
        detail: null,
      };
    case "not_implemented":
      return humanized("warn", detail ?? "Retry not available — re-upload the source file.");
    case "needs_decision":
    case "dismissed":
      return humanized(
        "warn",
        detail ?? "Retry limit reached — dismiss this item or upload a new source file.",
      );
    case "failed":
      return humanized("err", detail ?? `Retry failed (${answer.reason || "error"})`);
    default:
      return null;
  }
}

/** A failed request of a row action. */
export const requestFailure = (error: unknown): RowOutcome =>
  humanized("err", error instanceof Error ? error.message : String(error));
