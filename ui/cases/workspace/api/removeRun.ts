import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import type { WorkflowRun } from "../utils/workflows";

/** DELETE /api/workflows/runs/{run_id}; any 2xx (204 included) is success. */
export async function removeRun(runId: string): Promise<void> {
  const response = await fetch(apiUrl(`/api/workflows/runs/${encodeURIComponent(runId)}`), {
    method: "DELETE",
    credentials: "include",
  });
  if (!response.ok) await readJsonOrThrow(response, "Remove run");
}

/** Removes a run and drops it from the case's cached history. */
export function useRemoveRun(caseId: number) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: removeRun,
    onSuccess: (_answer, runId) =>
      client.setQueryData<WorkflowRun[]>(queryKeys.workflowRuns(caseId), (runs) =>
        runs?.filter((run) => run.run_id !== runId),
      ),
  });
}
