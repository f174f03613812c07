import { captionDisplay } from "@/core/cases/captionDisplay";
import type { AdminSubmission, ApprovalResult } from "../api/submissions";

const nonEmpty = (value: unknown) => typeof value === "string" && value.trim() !== "";

/** Manifest entries whose file has arrived (an `r2_key` is set). */
export function uploadedCount(submission: AdminSubmission): number {
  return (submission.manifest ?? []).filter((entry) => nonEmpty(entry.r2_key)).length;
}

export function flaggedCount(submission: AdminSubmission): number {
  return (submission.manifest ?? []).filter(
    (entry) => Array.isArray(entry.flags) && entry.flags.length > 0,
  ).length;
}

export function estimateText(submission: AdminSubmission): string {
  const estimate = submission.cost_estimate;
  const low = estimate?.cost_usd_low;
  const high = estimate?.cost_usd_high;
  if (typeof low !== "number" || typeof high !== "number") return "—";
  return `$${low}–$${high}`;
}

/** The first of `submitted_at` and `created_at` that is present. */
export const whenOf = (submission: AdminSubmission) =>
  submission.submitted_at || submission.created_at || null;

/** The name of an approval target case. */
export function targetCaseName(c: { id: number; case_caption?: string | null }): string {
  const caption = (c.case_caption ?? "").trim();
  return `TAR-${c.id} · ${caption ? captionDisplay(caption) : `Case #${c.id}`}`;
}

/** The notification after an approval: a warning when the processing run did not start. */
export function approvalNotice(result: ApprovalResult): {
  tone: "warning" | "success";
  text: string;
} {
  const staged = result.documents_staged ?? 0;
  if (result.batch_error) {
    return {
      tone: "warning",
      text:
        `Approved — ${staged} file(s) staged on TAR-${result.case_id}, but the processing run did ` +
        `not start: ${result.batch_error} Use Process All on the Pipeline tab once Temporal is back.`,
    };
  }
  const where = result.created_case ? "on new case" : "added to";
  const run = result.batch_already_running ? "already running" : "started";
  return {
    tone: "success",
    text: `Approved — ${staged} file(s) ${where} TAR-${result.case_id}; processing run ${run}.`,
  };
}

/** How a decided submission's status is coloured. */
export const STATUS_CLASS: Readonly<Record<string, string>> = {
  submitted: "text-accent",
  approved: "text-granted",
  rejected: "text-denied",
  draft: "text-ink-500",
};
