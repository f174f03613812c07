import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import type { WorkflowRun } from "../utils/workflows";

/** POST /api/workflows/runs/{run_id}/retry: answers the run, settled or still under way. */
export async function retryRun(runId: string): Promise<WorkflowRun> {
  const response = await fetch(apiUrl(`/api/workflows/runs/${encodeURIComponent(runId)}/retry`), {
    method: "POST",
    credentials: "include",
  });
  return readJsonOrThrow<WorkflowRun>(response, "Retry run");
}

/** Retries a failed run; the case's run history reloads either way. */
export function useRetryRun(caseId: number) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: retryRun,
    onSettled: () => client.invalidateQueries({ queryKey: queryKeys.workflowRuns(caseId) }),
  });
}
