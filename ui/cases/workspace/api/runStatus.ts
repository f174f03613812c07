import { queryOptions, useQuery } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import type { RunStatusAnswer } from "../utils/workflows";

export const RUN_STATUS_POLL_MS = 1500;

/** GET /api/workflows/runs/{run_id}/status. */
export async function getRunStatus(runId: string, signal?: AbortSignal): Promise<RunStatusAnswer> {
  const response = await fetch(apiUrl(`/api/workflows/runs/${encodeURIComponent(runId)}/status`), {
    credentials: "include",
    signal,
  });
  return readJsonOrThrow<RunStatusAnswer>(response, "Get run status");
}

/** Read at once, then every 1500 ms while followed; a failed read leaves the interval running. */
export function runStatusQuery(runId: string | null, follow: number) {
  return queryOptions({
    queryKey: queryKeys.workflowRunStatus(runId ?? "", follow),
    queryFn: ({ signal }) => getRunStatus(runId as string, signal),
    enabled: runId !== null,
    retry: false,
    staleTime: 0,
    gcTime: 0,
    refetchOnWindowFocus: false,
    refetchInterval: RUN_STATUS_POLL_MS,
    refetchIntervalInBackground: true,
  });
}

export function useRunStatus(runId: string | null, follow: number) {
  return useQuery(runStatusQuery(runId, follow));
}
