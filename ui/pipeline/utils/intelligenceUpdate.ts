import type { CaseStatus, ExtractAnswer } from "../api/caseIntelligence";

/** The update button's state. */
export type UpdateStatus =
  | { kind: "none" }
  | { kind: "processing"; count: number }
  | { kind: "progress"; extracted: number; extractable: number; remaining: number | null }
  | { kind: "done"; count: number }
  | { kind: "no_work" }
  | { kind: "blocked" }
  | { kind: "unconfirmed"; count: number | null }
  | { kind: "error" };

export const NO_UPDATE: UpdateStatus = { kind: "none" };

/** The extract run the page follows. */
export interface UpdateJob {
  workflowId: string;
  pendingDocs: number;
  baselineExtracted: number;
  targetExtracted: number;
}

export const UPDATE_POLL_MS = 6_000;
export const UPDATE_POLL_LIMIT = 60;
export const BRIEFING_POLL_MS = 6_000;
export const BRIEFING_POLL_LIMIT = 60;

const FINAL_FAILURES = new Set(["failed", "terminated", "canceled", "timed_out"]);

const num = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);

export interface Baseline {
  extracted: number;
  total: number;
}

/** The counts an update is measured from; a failed status read (null) counts as zero. */
export function baselineOf(status: CaseStatus | null): Baseline {
  return { extracted: num(status?.extracted_docs) ?? 0, total: num(status?.total_docs) ?? 0 };
}

/** What a start request's answer (null when it failed) means for the button and the job. */
export function startOutcome(
  baseline: Baseline,
  answer: ExtractAnswer | null,
): { status: UpdateStatus; job: UpdateJob | null } {
  if (!answer) return { status: { kind: "error" }, job: null };
  const pending = num(answer.retryable_pending_docs) ?? num(answer.pending_docs) ?? 0;
  const workflowId = typeof answer.workflow_id === "string" ? answer.workflow_id.trim() : "";
  if (answer.status === "blocked") return { status: { kind: "blocked" }, job: null };
  if (answer.status === "no_work" || pending === 0)
    return { status: { kind: "no_work" }, job: null };
  if ((answer.status === "started" || answer.status === "already_running") && workflowId !== "") {
    const raw = baseline.extracted + pending;
    const targetExtracted = baseline.total > 0 ? Math.min(raw, baseline.total) : raw;
    return {
      status: { kind: "processing", count: pending },
      job: {
        workflowId,
        pendingDocs: pending,
        baselineExtracted: baseline.extracted,
        targetExtracted,
      },
    };
  }
  return { status: { kind: "error" }, job: null };
}

/** The outcome of one poll of a followed update. */
export interface UpdatePollStep {
  /** The button's new state; absent when it stays as it is. */
  status?: UpdateStatus;
  stop: boolean;
  refetchCase: boolean;
  reloadSinceBriefing: boolean;
  /** The last pending count known after this poll. */
  lastPending: number | null;
}

/**
 * One poll (`poll` counts from 1) of an update: `answer` is the status record, or null when the
 * read failed. A running extract run ends the update only when the run itself ends or the poll
 * budget is spent; the pending counts decide only when the record carries no run state.
 */
export function updatePollStep(
  job: UpdateJob,
  poll: number,
  answer: CaseStatus | null,
  lastPending: number | null,
): UpdatePollStep {
  const last = poll >= UPDATE_POLL_LIMIT;
  if (!answer) {
    return last
      ? {
          status: { kind: "unconfirmed", count: lastPending },
          stop: true,
          refetchCase: false,
          reloadSinceBriefing: false,
          lastPending,
        }
      : { stop: false, refetchCase: false, reloadSinceBriefing: false, lastPending };
  }
  const extracted = num(answer.extracted_docs) ?? 0;
  const extractable =
    num(answer.extractable_docs) ?? num(answer.docs_with_text) ?? num(answer.total_docs) ?? 0;
  const pending = num(answer.pending_docs);
  const known = pending ?? lastPending;
  const retryable = num(answer.retryable_pending_docs) ?? pending;
  const failedPending = num(answer.failed_pending_docs) ?? 0;
  const workflow = answer.workflow_status?.status ?? null;
  const done: UpdateStatus = {
    kind: "done",
    count: Math.max(0, extracted - job.baselineExtracted),
  };
  const finish = (status: UpdateStatus, reloadSinceBriefing: boolean): UpdatePollStep => ({
    status,
    stop: true,
    refetchCase: true,
    reloadSinceBriefing,
    lastPending: known,
  });

  if (workflow === "completed") return finish(done, true);
  if (workflow !== null && FINAL_FAILURES.has(workflow)) return finish({ kind: "blocked" }, false);

  const progress: UpdateStatus | undefined =
    extractable > 0 ? { kind: "progress", extracted, extractable, remaining: known } : undefined;
  const carry = (): UpdatePollStep => ({
    ...(progress ? { status: progress } : {}),
    stop: false,
    refetchCase: false,
    reloadSinceBriefing: false,
    lastPending: known,
  });

  if (workflow !== null) {
    return last ? finish({ kind: "unconfirmed", count: known }, false) : carry();
  }
  if (retryable === 0) {
    const blocked = failedPending > 0 && extracted < job.targetExtracted;
    return finish(blocked ? { kind: "blocked" } : done, !blocked);
  }
  if (extracted >= job.targetExtracted) return finish(done, true);
  if (last) return finish({ kind: "unconfirmed", count: known }, false);
  return carry();
}

/** The outcome of one poll that waits for a new briefing. */
export interface BriefingPollStep {
  stop: boolean;
  refetchCase: boolean;
  /** Why the generation ended without a briefing, for the user; null otherwise. */
  error: string | null;
}

export const BRIEFING_FAILED = "Briefing generation failed — try again";

/**
 * One poll (`poll` counts from 1) after a briefing request: `answer` is the status record, or
 * null when the read failed. The service reports no briefing while a briefing job runs, so the
 * first briefing seen is the new one; a briefing job that ended in failure ends the wait with
 * its error.
 */
export function briefingPollStep(poll: number, answer: CaseStatus | null): BriefingPollStep {
  if (answer?.has_briefing === true) return { stop: true, refetchCase: true, error: null };
  const job = answer?.briefing_job?.status;
  if (typeof job === "string" && FINAL_FAILURES.has(job)) {
    const error = answer?.briefing_job?.error;
    return {
      stop: true,
      refetchCase: false,
      error: typeof error === "string" && error.trim() !== "" ? error : BRIEFING_FAILED,
    };
  }
  return { stop: poll >= BRIEFING_POLL_LIMIT, refetchCase: false, error: null };
}

export type UpdateTone = "default" | "success" | "warning";

export interface UpdateButtonView {
  label: string;
  note: string | null;
  tone: UpdateTone;
  /** A click clears the status instead of starting an update. */
  dismissible: boolean;
}

const documents = (n: number) => (n === 1 ? "document" : "documents");

/** The update button's texts for a status. */
export function updateButtonView(status: UpdateStatus): UpdateButtonView {
  const plain = (label: string): UpdateButtonView => ({
    label,
    note: null,
    tone: "default",
    dismissible: false,
  });
  switch (status.kind) {
    case "none":
      return plain("Update Intelligence");
    case "processing":
      return plain(`Processing ${status.count} ${documents(status.count)}…`);
    case "progress":
      return plain(
        status.remaining === null
          ? `Processing… ${status.extracted} of ${status.extractable} extracted`
          : `Processing… ${status.remaining} remaining (${status.extracted} of ${status.extractable} extracted)`,
      );
    case "done":
      return {
        label: `Intelligence updated — ${status.count} processed`,
        note: null,
        tone: "success",
        dismissible: true,
      };
    case "no_work":
      return { label: "Intelligence up to date", note: null, tone: "default", dismissible: true };
    case "blocked":
      return {
        label: "Update Intelligence blocked — failures require review",
        note: null,
        tone: "warning",
        dismissible: true,
      };
    case "unconfirmed":
      return status.count === null
        ? {
            label: "Processing started",
            note: "Completion not yet confirmed — check back or refresh",
            tone: "warning",
            dismissible: true,
          }
        : {
            label: `Still processing ${status.count} ${documents(status.count)}`,
            note: "Large documents may still be running — check back or refresh",
            tone: "warning",
            dismissible: true,
          };
    case "error":
      return {
        label: "Update Intelligence did not start",
        note: "No durable workflow was confirmed — try again",
        tone: "warning",
        dismissible: true,
      };
  }
}
