import type { DocumentTrace, UploadResponse } from "../api/uploadTypes";

export type LineTone = "success" | "warning" | "failure" | "neutral" | "muted" | "accent";

/** The heading over a finished batch's answers. */
export function resultsHeading(answers: readonly UploadResponse[]): string {
  const staged = answers.filter((a) => a.status === "staged").length;
  const skipped = answers.filter((a) => a.status === "skipped").length;
  if (staged > 0) {
    const head = `${staged} ${staged === 1 ? "document" : "documents"} staged in queue`;
    return skipped > 0 ? `${head} · ${skipped} skipped (duplicates)` : head;
  }
  return answers.length === 1 ? "Document accepted" : `${answers.length} documents accepted`;
}

/** What became of one file, after its name and " — ". */
export function resultText(answer: UploadResponse): string {
  let text: string;
  if (answer.status === "skipped") text = answer.detail || "Already on file — skipped";
  else if (answer.status === "staged") text = "Staged — waiting in queue for processing";
  else if (answer.extraction_scheduled) text = "Processed · intelligence refresh scheduled";
  else if (answer.text_extracted === false) text = "Processed · needs review (no text extracted)";
  else text = "Processed";
  const position = answer.queue_position;
  return typeof position === "number" ? `${text} (position #${position})` : text;
}

export function resultTone(answer: UploadResponse): LineTone {
  return answer.status === "skipped" ||
    answer.requires_attention === true ||
    answer.text_extracted === false
    ? "warning"
    : "success";
}

/** The pipeline's stages in order, with their track labels. */
export const STAGE_TRACK: readonly (readonly [string, string])[] = [
  ["queued", "Queued"],
  ["downloading", "Download"],
  ["text_extraction", "OCR"],
  ["grok_triage", "Triage"],
  ["claude_extraction", "Extract"],
  ["complete", "Complete"],
];

export type StageState = "done" | "current" | "failed" | "pending";

/** Each track stage's state for a trace's status and current stage. */
export function stageStates(
  status: string | null | undefined,
  stage: string | null | undefined,
): StageState[] {
  const index = STAGE_TRACK.findIndex(([key]) => key === stage);
  const current = index >= 0 ? index : null;
  return STAGE_TRACK.map((_, position) => {
    if (status === "failed" && current === position) return "failed";
    if (status === "complete" || (current !== null && current > position)) return "done";
    if (status !== "complete" && status !== "failed" && current === position) return "current";
    return "pending";
  });
}

export function traceBadgeTone(status: string | null | undefined): LineTone {
  if (status === "complete") return "success";
  if (status === "failed") return "failure";
  if (status === "processing") return "accent";
  return "neutral";
}

const QUERYABILITY: Readonly<Record<string, readonly [string, LineTone]>> = {
  queryable: ["Queryable — chat & search available", "success"],
  not_indexed: ["Not indexed yet — not queryable", "warning"],
  no_text: ["No text — not queryable", "neutral"],
  supersession_pending: ["Updated version awaiting activation — not queryable", "warning"],
  supersession_refused: ["Updated version refused — not queryable", "failure"],
};

export function queryabilityLine(trace: DocumentTrace): { text: string; tone: LineTone } | null {
  const status = trace.indexing?.status;
  const entry = status ? QUERYABILITY[status] : undefined;
  if (!entry) return null;
  let text = entry[0];
  const chunks = trace.indexing?.chunk_count;
  if (status === "queryable" && typeof chunks === "number" && Number.isFinite(chunks)) {
    text += ` · ${chunks} ${chunks === 1 ? "chunk" : "chunks"}`;
  }
  return { text, tone: entry[1] };
}

const ENRICHMENT: Readonly<Record<string, readonly [string, LineTone]>> = {
  complete: ["Fully enriched", "success"],
  pending: ["Enrichment pending (optional)", "neutral"],
  failed: ["Enrichment failed (optional)", "warning"],
  not_applicable: ["Enrichment not applicable", "muted"],
};

export function enrichmentLine(trace: DocumentTrace): { text: string; tone: LineTone } | null {
  const status = trace.intelligence?.status;
  const entry = status ? ENRICHMENT[status] : undefined;
  return entry ? { text: `Intelligence: ${entry[0]}`, tone: entry[1] } : null;
}

/** The failure box text of a failed trace. */
export function failureText(trace: DocumentTrace): string {
  const base = trace.error || "Processing failed.";
  const retries = trace.retry_count;
  if (typeof retries === "number" && retries > 0) {
    return `${base} · ${retries} ${retries === 1 ? "retry" : "retries"}`;
  }
  return base;
}

const TIME = new Intl.DateTimeFormat("en-US", {
  hour: "2-digit",
  minute: "2-digit",
  second: "2-digit",
});

/** "queued …", "started …", "done …" for each timestamp that parses. */
export function traceTimes(trace: DocumentTrace): string[] {
  const stamps = trace.timestamps ?? {};
  const parts: [string, string | null | undefined][] = [
    ["queued", stamps.created_at],
    ["started", stamps.started_at],
    ["done", stamps.completed_at],
  ];
  return parts.flatMap(([label, value]) => {
    if (!value) return [];
    const ms = Date.parse(value);
    return Number.isNaN(ms) ? [] : [`${label} ${TIME.format(ms)}`];
  });
}
