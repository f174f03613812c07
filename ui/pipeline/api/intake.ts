import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";
import { isTerminalRunStatus } from "../utils/intakeRun";

/** The intake manifest: what a folder holds, read from file metadata alone. */
export interface IntakeManifest {
  file_count?: number;
  total_bytes?: number;
  supported_count?: number;
  unsupported?: unknown[];
  oversized?: unknown[];
  scope?: {
    complexity?: string;
    estimated_minutes_low?: number;
    estimated_minutes_high?: number;
    ocr_likely_docs?: number;
    complexity_factors?: string[];
    risk_flags?: { level?: string; message?: string }[];
  } | null;
  by_type?: { category?: string; count?: number; bytes?: number }[];
  duplicate_candidates?: unknown[];
  estimate?: {
    extractable_docs?: number;
    internal_cost_usd?: number;
    client_price_usd?: number;
    margin_multiplier?: number;
    assumptions?: string[];
  } | null;
}

export interface IntakeRunAnswer {
  status?: string;
  workflow_id?: string;
  note?: string | null;
}

export interface IntakeRunStatus {
  status?: string;
  /** Files of the run by state (pending, filed, held, duplicate, skipped, failed). */
  counts?: Record<string, unknown>;
  documents_processing?: number;
  error?: string | null;
}

/** A folder source the service offers; `enabled` false with the `reason` it cannot be read. */
export interface IntakeSource {
  source: string;
  label: string;
  enabled?: boolean;
  reason?: string | null;
  /** Folders the source can list (the server's intake folder names its top folders). */
  folders?: string[];
}

export const DEFAULT_INTAKE_SOURCES: readonly IntakeSource[] = [
  { source: "google_drive", label: "Google Drive" },
];

const object = (body: unknown): Record<string, unknown> =>
  body && typeof body === "object" && !Array.isArray(body) ? (body as Record<string, unknown>) : {};

async function postTimed<T>(
  path: string,
  body: unknown,
  label: string,
  event: string,
  metadata: Record<string, unknown>,
): Promise<T> {
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(apiUrl(path), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    status = response.status;
    return await readJsonOrThrow<T>(response, label);
  } finally {
    recordRequestPerf(event, start, status, metadata, { always: true });
  }
}

export interface PreviewIntakeRequest {
  source?: string;
  folderRef: string;
  caseId?: number | null;
  marginMultiplier?: number | null;
}

/** POST /api/pipeline/intake/manifest: the folder's manifest, built with no download. */
export async function previewIntakeFolder({
  source = "google_drive",
  folderRef,
  caseId = null,
  marginMultiplier = null,
}: PreviewIntakeRequest): Promise<IntakeManifest> {
  const body = await postTimed<unknown>(
    "/api/pipeline/intake/manifest",
    { source, folder_ref: folderRef, case_id: caseId, margin_multiplier: marginMultiplier },
    "Manifest",
    "pipeline.intake.manifest",
    { source },
  );
  return object(body) as IntakeManifest;
}

export interface StartIntakeRequest {
  source?: string;
  folderRef: string;
  claimantName?: string | null;
  caseId?: number | null;
  withBriefing?: boolean;
  model?: string | null;
}

/** POST /api/pipeline/intake/run: starts the durable run of the whole pipeline over a folder. */
export async function startIntakeRun({
  source = "google_drive",
  folderRef,
  claimantName = null,
  caseId = null,
  withBriefing = false,
  model = null,
}: StartIntakeRequest): Promise<IntakeRunAnswer> {
  const body = await postTimed<unknown>(
    "/api/pipeline/intake/run",
    {
      source,
      folder_ref: folderRef,
      claimant_name: claimantName,
      case_id: caseId,
      with_briefing: withBriefing,
      model,
    },
    "Run",
    "pipeline.intake.run",
    { source },
  );
  return object(body) as IntakeRunAnswer;
}

/** GET /api/pipeline/intake/run/{workflowId}: the run's workflow state. */
export async function fetchIntakeRunStatus(workflowId: string): Promise<IntakeRunStatus> {
  const response = await fetch(
    apiUrl(`/api/pipeline/intake/run/${encodeURIComponent(workflowId)}`),
  );
  return object(await readJsonOrThrow<unknown>(response, "Run status")) as IntakeRunStatus;
}

function sourceOf(entry: unknown): IntakeSource | null {
  if (typeof entry === "string" && entry) return { source: entry, label: entry };
  const o = object(entry);
  const source = typeof o.source === "string" ? o.source : typeof o.id === "string" ? o.id : "";
  if (!source) return null;
  const label = typeof o.label === "string" && o.label ? o.label : source;
  const folders = Array.isArray(o.folders)
    ? o.folders.filter((f): f is string => typeof f === "string" && f !== "")
    : [];
  return {
    source,
    label,
    enabled: o.enabled !== false,
    reason: typeof o.reason === "string" && o.reason ? o.reason : null,
    folders,
  };
}

/**
 * GET /api/pipeline/intake/sources: the folder sources this service reads (a list, or a list
 * under `sources`). Google Drive alone when the service names none or does not answer.
 */
export async function fetchIntakeSources(): Promise<readonly IntakeSource[]> {
  try {
    const response = await fetch(apiUrl("/api/pipeline/intake/sources"));
    if (!response.ok) return DEFAULT_INTAKE_SOURCES;
    const body: unknown = await response.json();
    const list = Array.isArray(body) ? body : object(body).sources;
    const sources = Array.isArray(list)
      ? list.map(sourceOf).filter((s): s is IntakeSource => s !== null)
      : [];
    return sources.length > 0 ? sources : DEFAULT_INTAKE_SOURCES;
  } catch {
    return DEFAULT_INTAKE_SOURCES;
  }
}

export function intakeSourcesQuery() {
  return queryOptions({
    queryKey: queryKeys.intakeSources(),
    queryFn: fetchIntakeSources,
    staleTime: 5 * 60_000,
  });
}

export const useIntakeSources = () => useQuery(intakeSourcesQuery());

export const INTAKE_POLL_MS = 5_000;

/**
 * The status of one run answer: read at once, then every 5 s until the first terminal status.
 * A failed read is not retried on its own and does not stop the rhythm; the last status stays.
 */
export function intakeRunQuery(workflowId: string, answer: number) {
  return queryOptions({
    queryKey: queryKeys.intakeRun(workflowId, answer),
    queryFn: () => fetchIntakeRunStatus(workflowId),
    refetchInterval: (query) =>
      isTerminalRunStatus(query.state.data?.status) ? false : INTAKE_POLL_MS,
    refetchIntervalInBackground: true,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
    retry: false,
    staleTime: Infinity,
    gcTime: 0,
  });
}

/**
 * Follows one run answer. When the run ends, what it filed is read again: the case lists and
 * records, the held files and the processing queue.
 */
export function useIntakeRunStatus(workflowId: string | null, answer: number) {
  const client = useQueryClient();
  const query = useQuery({
    ...intakeRunQuery(workflowId ?? "", answer),
    enabled: Boolean(workflowId),
  });
  const ended = isTerminalRunStatus(query.data?.status);
  useEffect(() => {
    if (!ended) return;
    for (const queryKey of [
      queryKeys.cases(),
      queryKeys.caseRecords(),
      queryKeys.pipelineStaging(),
      queryKeys.pipelineQueue(),
      queryKeys.pipelineStats(),
    ]) {
      void client.invalidateQueries({ queryKey });
    }
  }, [client, ended, workflowId, answer]);
  return query;
}

export const usePreviewIntakeFolder = () => useMutation({ mutationFn: previewIntakeFolder });

/** A run for a claimant opens a new case: the case lists are read again. */
export function useStartIntakeRun() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: startIntakeRun,
    onSuccess: () => void client.invalidateQueries({ queryKey: queryKeys.cases() }),
  });
}
