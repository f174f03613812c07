/** Workflow states after which an intake run changes no more. */
export const TERMINAL_RUN_STATUSES: ReadonlySet<string> = new Set([
  "COMPLETED",
  "FAILED",
  "CANCELED",
  "CANCELLED",
  "TERMINATED",
  "TIMED_OUT",
  "CONTINUED_AS_NEW",
]);

export const isTerminalRunStatus = (status: string | null | undefined): boolean =>
  typeof status === "string" && TERMINAL_RUN_STATUSES.has(status);

export type RunTone = "success" | "accent" | "failure" | "neutral";

/** COMPLETED succeeds; every other terminal state is a failure; running states are accented. */
export function runStatusTone(status: string | null | undefined): RunTone {
  if (status === "COMPLETED") return "success";
  if (status === "RUNNING" || status === "started" || status === "already_running") return "accent";
  if (isTerminalRunStatus(status)) return "failure";
  return "neutral";
}

export type ScopeTone = "success" | "warning" | "failure" | "neutral";

export function complexityTone(complexity: string): ScopeTone {
  switch (complexity) {
    case "low":
      return "success";
    case "medium":
      return "warning";
    case "high":
      return "failure";
    default:
      return "neutral";
  }
}

/** The locked case: only a safe integer above 0 counts. */
export function lockedCase(value: unknown): number | null {
  return typeof value === "number" && Number.isSafeInteger(value) && value > 0 ? value : null;
}

/** A case id chosen in a selector (decimal text), as the integer the requests send. */
export function selectedCaseId(text: string): number | null {
  if (!/^[1-9][0-9]*$/.test(text)) return null;
  const id = Number(text);
  return Number.isSafeInteger(id) ? id : null;
}

export type TargetMode = "new" | "resume";

export function targetComplete(mode: TargetMode, claimant: string, caseText: string): boolean {
  return mode === "new" ? claimant.trim() !== "" : selectedCaseId(caseText) !== null;
}

/** Each word with its first letter in capitals: "deposition_transcripts" → "Deposition Transcripts". */
export function capitalizeWords(text: string): string {
  return text
    .split(/[\s_]+/)
    .filter(Boolean)
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(" ");
}

export const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

export const usd = (amount: number) => `$${amount.toFixed(2)}`;

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

function firstCount(counts: Record<string, unknown>, keys: readonly string[]): number | null {
  for (const key of keys) if (finite(counts[key])) return counts[key];
  return null;
}

const FILE_STATES = ["pending", "filed", "held", "duplicate", "skipped", "failed"] as const;

function fileStateProgress(counts: Record<string, unknown>, processing: unknown): string | null {
  if (!finite(counts.filed) && !finite(counts.pending)) return null;
  const n = (state: string) => (finite(counts[state]) ? counts[state] : 0);
  const total = FILE_STATES.reduce((sum, state) => sum + n(state), 0);
  const read = total - n("pending");
  const parts = [
    `${read.toLocaleString()} of ${total.toLocaleString()} ${plural(total, "file", "files")} read`,
    `${n("filed").toLocaleString()} filed`,
  ];
  if (n("held") > 0) parts.push(`${n("held").toLocaleString()} held for review`);
  if (n("duplicate") > 0) parts.push(`${n("duplicate").toLocaleString()} already on file`);
  const notTaken = n("skipped") + n("failed");
  if (notTaken > 0) parts.push(`${notTaken.toLocaleString()} not taken`);
  let line = parts.join(" · ");
  if (finite(processing) && processing > 0) {
    line += ` — ${processing.toLocaleString()} ${plural(processing, "document", "documents")} still processing`;
  }
  return line;
}

/**
 * The progress line of a polled run status, from its `counts` (or its own numeric fields): the
 * run's files by state ("<read> of <total> files read · <filed> filed · …", with the documents
 * still processing); else "<done> of <total> files processed" with failures and skips; else
 * every count by name. None when the status carries no count.
 */
export function runProgressText(status: Record<string, unknown>): string | null {
  const inner = status.counts;
  const counts =
    inner && typeof inner === "object" && !Array.isArray(inner)
      ? (inner as Record<string, unknown>)
      : status;
  const byState = fileStateProgress(counts, status.documents_processing);
  if (byState) return byState;
  const total = firstCount(counts, ["total", "files_total", "file_count"]);
  const done = firstCount(counts, [
    "processed",
    "files_processed",
    "done",
    "completed",
    "ingested",
  ]);
  const failed = firstCount(counts, ["failed", "files_failed"]);
  const skipped = firstCount(counts, ["skipped", "files_skipped", "duplicates"]);
  if (total !== null && done !== null) {
    const parts = [`${done.toLocaleString()} of ${total.toLocaleString()} files processed`];
    if (failed) parts.push(`${failed.toLocaleString()} failed`);
    if (skipped) parts.push(`${skipped.toLocaleString()} skipped`);
    return parts.join(" · ");
  }
  const named = Object.entries(counts)
    .filter((entry): entry is [string, number] => finite(entry[1]))
    .map(([key, n]) => `${key.replaceAll("_", " ")} ${n.toLocaleString()}`);
  return named.length > 0 ? named.join(" · ") : null;
}
