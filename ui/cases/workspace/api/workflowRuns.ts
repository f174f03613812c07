import { queryOptions, useQuery } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import type { WorkflowRun } from "../utils/workflows";

/** GET /api/workflows/runs?case_id=: the case's runs, newest first as the service orders them. */
export async function listWorkflowRuns(
  caseId: number,
  signal?: AbortSignal,
): Promise<WorkflowRun[]> {
  const response = await fetch(
    apiUrl(`/api/workflows/runs?case_id=${encodeURIComponent(String(caseId))}`),
    { credentials: "include", signal },
  );
  const body = await readJsonOrThrow<unknown>(response, "List runs");
  return Array.isArray(body)
    ? (body as WorkflowRun[]).filter((r) => r && typeof r.run_id === "string")
    : [];
}

export function workflowRunsQuery(caseId: number) {
  return queryOptions({
    queryKey: queryKeys.workflowRuns(caseId),
    queryFn: ({ signal }) => listWorkflowRuns(caseId, signal),
    retry: false,
    refetchOnWindowFocus: false,
  });
}

export function useWorkflowRuns(caseId: number) {
  return useQuery(workflowRunsQuery(caseId));
}
