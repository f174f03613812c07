import type { ManifestEntry, Submission } from "../api/submissions";
import type { LineTone } from "./addDocuments";

const STATUS: Readonly<Record<string, readonly [string, LineTone]>> = {
  draft: ["Draft", "muted"],
  submitted: ["Awaiting review", "warning"],
  approved: ["Approved — processing", "success"],
  rejected: ["Returned", "failure"],
};

/** A submission's status as its client reads it. */
export function submissionStatus(status: string | null | undefined): {
  label: string;
  tone: LineTone;
} {
  const entry = status ? STATUS[status] : undefined;
  return entry ? { label: entry[0], tone: entry[1] } : { label: status ?? "", tone: "muted" };
}

const FLAGS: Readonly<Record<string, string>> = {
  empty: "empty file",
  oversized: "over 200 MB",
  unsupported_type: "unsupported type",
  media_no_extraction: "media — stored, not analyzed",
  duplicate_name: "duplicate name",
};

export const flagText = (flag: string): string => FLAGS[flag] ?? flag;

export const isFlagged = (entry: ManifestEntry): boolean =>
  Array.isArray(entry.flags) && entry.flags.length > 0;

export function flaggedEntries(submission: Submission): ManifestEntry[] {
  return Array.isArray(submission.manifest) ? submission.manifest.filter(isFlagged) : [];
}

/** "Estimated processing: $x–$y · roughly a–b min (disclaimer)", or null without an estimate. */
export function estimateLine(submission: Submission): string | null {
  const estimate = submission.cost_estimate;
  if (!estimate) return null;
  const [low, high] = Array.isArray(estimate.duration_minutes) ? estimate.duration_minutes : [];
  return (
    `Estimated processing: $${estimate.cost_usd_low ?? "—"}–$${estimate.cost_usd_high ?? "—"}` +
    ` · roughly ${low ?? "—"}–${high ?? "—"} min (${estimate.disclaimer ?? ""})`
  );
}

/** The closing text once a submission went out with `failed` files left behind. */
export function submittedText(failed: number): string {
  const left = failed > 0 ? ` ${failed} file(s) failed to upload and were left out.` : "";
  return `Submitted — awaiting review.${left} We'll start processing once it's approved.`;
}
