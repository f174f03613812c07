import { useMutation, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { timedCall } from "./timedCall";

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

/** GET /api/pipeline/case/{id}/status, optionally for one extract run. */
export function fetchCaseStatus(caseId: number, workflowId?: string | null): Promise<CaseStatus> {
  const query = workflowId ? `?workflow_id=${encodeURIComponent(workflowId)}` : "";
  return timedCall(
    "pipeline.case_status",
    { case_id: caseId },
    false,
    () => fetch(apiUrl(`/api/pipeline/case/${caseId}/status${query}`)),
    "Status",
  );
}

/** POST /api/pipeline/case/{id}/extract: starts (or joins) the case's durable extract run. */
export function startCaseExtraction(caseId: number): Promise<ExtractAnswer> {
  return timedCall(
    "pipeline.case_extract",
    { case_id: caseId },
    true,
    () => fetch(apiUrl(`/api/pipeline/case/${caseId}/extract`), { method: "POST" }),
    "Extract",
  );
}

/** POST /api/pipeline/case/{id}/brief: asks for a new case briefing; the answer is not read. */
export async function startCaseBriefing(caseId: number): Promise<void> {
  await timedCall<unknown>(
    "pipeline.case_brief",
    { case_id: caseId },
    true,
    () => fetch(apiUrl(`/api/pipeline/case/${caseId}/brief`), { method: "POST" }),
    "Brief",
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
