/** Workflow runs as the Modules tab shows them: stages, statuses, retries and file names. */

export type RunStatus = "queued" | "running" | "complete" | "failed";

export interface WorkflowRun {
  run_id: string;
  template_id: string;
  status: RunStatus | string;
  /** Given by the retry answer while the run is still under way. */
  stage?: string | null;
  output?: string | null;
  created_by?: string | null;
  started_at?: string | null;
  completed_at?: string | null;
  error?: string | null;
}

export interface RunStatusAnswer {
  status: RunStatus | string;
  stage?: string | null;
  error?: string | null;
  /** Who writes the draft: the configured provider or the local drafter. */
  drafter?: string | null;
}

/** The run the tab follows; at most one at a time. */
export interface ActiveRun {
  runId: string;
  templateId: string;
  templateTitle: string;
  stage: string;
}

export interface StageView {
  percent: number;
  text: string | null;
}

/** The progress bar and text of a run's stage; the drafting text names the drafter when known. */
export function stageView(stage: unknown, drafter?: string | null): StageView {
  switch (stage) {
    case "queued":
      return { percent: 15, text: "Queued for drafting..." };
    case "fetching_facts":
      return { percent: 40, text: "Step 1: Extracting Case Facts & Citations..." };
    case "searching_caselaw":
      return { percent: 70, text: "Step 2: Indexing Appellate Precedents..." };
    case "drafting_document":
      return {
        percent: 90,
        text:
          typeof drafter === "string" && drafter.trim() !== ""
            ? `Step 3: Drafting document with ${drafter.trim()}...`
            : "Step 3: Drafting document...",
      };
    default:
      return { percent: 100, text: null };
  }
}

const STATUS_LABELS: Readonly<Record<string, string>> = {
  queued: "Queued",
  running: "Running",
  complete: "Complete",
  failed: "Failed",
};

/** The status label of a run; an unknown status reads as "Queued". */
export function runStatusLabel(status: unknown): string {
  return typeof status === "string" && Object.prototype.hasOwnProperty.call(STATUS_LABELS, status)
    ? STATUS_LABELS[status]
    : "Queued";
}

/** A status answer's meaning for the run that is followed. */
export function statusOutcome(status: unknown): "complete" | "failed" | "pending" {
  return status === "complete" ? "complete" : status === "failed" ? "failed" : "pending";
}

/**
 * What a retry answer means: `failed` failed again, `complete` settled, and anything still
 * queued or running is followed like a run just started.
 */
export function retryOutcome(status: unknown): "failed" | "complete" | "follow" {
  if (status === "failed") return "failed";
  if (status === "complete") return "complete";
  return "follow";
}

/** The template's title, else its id. */
export function templateTitle(
  templates: readonly { id: string; title: string }[],
  templateId: string,
): string {
  return templates.find((t) => t.id === templateId)?.title ?? templateId;
}

/** The run's time and, unless started by the system, who started it. */
export function runWhen(run: WorkflowRun): string {
  const at = run.completed_at || run.started_at;
  const date = at ? new Date(at) : null;
  const when = date && !Number.isNaN(date.getTime()) ? date.toLocaleString() : "";
  const by = run.created_by && run.created_by !== "system" ? ` · ${run.created_by}` : "";
  return `${when}${by}`;
}

function unquote(value: string): string {
  const v = value.trim();
  if (v.length >= 2 && v.startsWith('"') && v.endsWith('"')) {
    return v.slice(1, -1).replace(/\\(.)/g, "$1");
  }
  return v;
}

/** The parameters of a header value, names lower-cased; quoted values may hold ";". */
function headerParams(header: string): Map<string, string> {
  const params = new Map<string, string>();
  const pattern = /;\s*([^\s=;]+)\s*=\s*("(?:[^"\\]|\\.)*"|[^;]*)/g;
  for (const match of header.matchAll(pattern)) {
    const name = match[1].toLowerCase();
    if (!params.has(name)) params.set(name, match[2]);
  }
  return params;
}

/** An RFC 8187 extended value (`UTF-8''<percent-encoded>`), decoded; null when it is not one. */
function extendedValue(value: string): string | null {
  const match = /^([^']*)'[^']*'(.*)$/.exec(value.trim());
  if (!match || match[1].toLowerCase() !== "utf-8") return null;
  try {
    return decodeURIComponent(match[2]);
  } catch {
    return null;
  }
}

/**
 * The file name a Content-Disposition header gives: the UTF-8 `filename*` when it decodes,
 * else `filename` (quoted or not); null when neither gives a non-empty name.
 */
export function contentDispositionName(header: string | null | undefined): string | null {
  if (!header) return null;
  const params = headerParams(header.replace(/^[^;]*/, ""));
  const extended = params.get("filename*");
  const decoded = extended === undefined ? null : extendedValue(extended);
  if (decoded && decoded.trim() !== "") return decoded.trim();
  const plain = params.get("filename");
  const name = plain === undefined ? "" : unquote(plain).trim();
  return name === "" ? null : name;
}

/** The saved file's name: the header's, else "<title>_Run_<run_id>.docx". */
export function runFileName(header: string | null | undefined, title: string, runId: string) {
  return contentDispositionName(header) ?? `${title}_Run_${runId}.docx`;
}
