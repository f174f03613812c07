import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";

/** A durable run's state as the status record reports it. */
export interface RunState {
  status?: string | null;
  error?: string | null;
}

/** The case's processing counts and the state of its extract run and briefing job. */
export interface CaseStatus {
  extracted_docs?: number;
  extractable_docs?: number;
  docs_with_text?: number;
  total_docs?: number;
  pending_docs?: number;
  retryable_pending_docs?: number;
  failed_pending_docs?: number;
  workflow_status?: RunState | null;
  /** False while a briefing job runs, so that a finished briefing is always a new one. */
  has_briefing?: boolean;
  briefing_job?: RunState | null;
}

export interface ExtractAnswer {
  status?: string;
  workflow_id?: string | null;
  retryable_pending_docs?: number;
  pending_docs?: number;
}

async function timedRead<T>(
  event: string,
  caseId: number,
  always: boolean,
  label: string,
  request: () => Promise<Response>,
): Promise<T> {
  const start = nowMs();
  let response: Response;
  try {
    response = await request();
  } catch (error) {
    recordRequestPerf(event, start, "error", { case_id: caseId });
    throw error;
  }
  recordRequestPerf(
    event,
    start,
    response.status,
    { case_id: caseId },
    always ? { always: true } : { thresholdMs: 1000 },
  );
  return readJsonOrThrow<T>(response, label);
}

/** GET /api/pipeline/case/{id}/status, optionally for one extract run. */
export function fetchCaseStatus(caseId: number, workflowId?: string | null): Promise<CaseStatus> {
  const query = workflowId ? `?workflow_id=${encodeURIComponent(workflowId)}` : "";
  return timedRead("pipeline.case_status", caseId, false, "Status", () =>
    fetch(apiUrl(`/api/pipeline/case/${caseId}/status${query}`)),
  );
}

/** POST /api/pipeline/case/{id}/extract: starts (or joins) the case's durable extract run. */
export function startCaseExtraction(caseId: number): Promise<ExtractAnswer> {
  return timedRead("pipeline.case_extract", caseId, true, "Extract", () =>
    fetch(apiUrl(`/api/pipeline/case/${caseId}/extract`), { method: "POST" }),
  );
}

/** POST /api/pipeline/case/{id}/brief: asks for a new case briefing; the answer is not read. */
export async function startCaseBriefing(caseId: number): Promise<void> {
  await timedRead<unknown>("pipeline.case_brief", caseId, true, "Brief", () =>
    fetch(apiUrl(`/api/pipeline/case/${caseId}/brief`), { method: "POST" }),
  );
}

/**
 * Starting an extract run. What the run changes is reloaded when the run is seen to end, so the
 * start itself only drops the case's integrity counts, which count it as processing at once.
 */
export function useStartCaseExtraction(caseId: number) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: () => startCaseExtraction(caseId),
    onSettled: () => client.invalidateQueries({ queryKey: queryKeys.caseIntegrity(caseId) }),
  });
}

/** Asking for a briefing; the case record is reloaded when the new briefing is seen. */
export function useStartCaseBriefing(caseId: number) {
  return useMutation({ mutationFn: () => startCaseBriefing(caseId) });
}
