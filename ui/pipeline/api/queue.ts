import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { ApiError } from "@/core/api/ApiError";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";
import type { QueueRow } from "../utils/processingQueue";
import { dismissDocument, startPortfolioRecovery } from "./recovery";

/** The processing queue, at most 100 rows, optionally of one stage; anything but a list is empty. */
export async function fetchQueue(status: string | null = null): Promise<QueueRow[]> {
  const params = new URLSearchParams({ limit: "100" });
  if (status) params.set("status", status);
  const response = await fetch(apiUrl(`/api/pipeline/queue?${params.toString()}`));
  if (!response.ok) throw new ApiError(`Queue error: ${response.status}`, response.status);
  const body: unknown = await response.json();
  return Array.isArray(body) ? (body as QueueRow[]) : [];
}

/** The queue's counters as the service sends them; `readQueueStats` picks the fields. */
export async function fetchQueueStats(): Promise<Record<string, unknown>> {
  const response = await fetch(apiUrl("/api/pipeline/queue/stats"));
  if (!response.ok) throw new ApiError(`Stats error: ${response.status}`, response.status);
  const body: unknown = await response.json();
  return body && typeof body === "object" && !Array.isArray(body)
    ? (body as Record<string, unknown>)
    : {};
}

export interface ProcessStagedAnswer {
  processed?: number;
  failed?: number;
}

/** Processes every staged document of one case. */
export async function processStagedForCase(caseId: number): Promise<ProcessStagedAnswer> {
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(
      apiUrl(`/api/pipeline/queue/process-staged?case_id=${encodeURIComponent(caseId)}`),
      { method: "POST" },
    );
    status = response.status;
    const body = await readJsonOrThrow<unknown>(response, "Process staged");
    return body && typeof body === "object" ? (body as ProcessStagedAnswer) : {};
  } finally {
    recordRequestPerf(
      "pipeline.process_staged",
      start,
      status,
      { case_id: caseId },
      { always: true },
    );
  }
}

export function queueQuery(status: string | null = null) {
  return queryOptions({
    queryKey: queryKeys.pipelineQueue({ status }),
    queryFn: () => fetchQueue(status),
    refetchInterval: 5_000,
    staleTime: 3_000,
  });
}

export function queueStatsQuery() {
  return queryOptions({
    queryKey: queryKeys.pipelineStats(),
    queryFn: fetchQueueStats,
    refetchInterval: 10_000,
    staleTime: 5_000,
  });
}

export const useProcessingQueue = () => useQuery(queueQuery());
export const useQueueStats = () => useQuery(queueStatsQuery());

function useQueueInvalidation() {
  const client = useQueryClient();
  return () => {
    void client.invalidateQueries({ queryKey: queryKeys.pipelineQueue() });
    void client.invalidateQueries({ queryKey: queryKeys.pipelineStats() });
  };
}

/** Process All: each case's staged documents, one case after another, in the order given. */
export function useProcessAllStaged() {
  const invalidate = useQueueInvalidation();
  return useMutation({
    mutationFn: async (caseIds: readonly number[]) => {
      let processed = 0;
      let failed = 0;
      for (const caseId of caseIds) {
        const answer = await processStagedForCase(caseId);
        processed += typeof answer.processed === "number" ? answer.processed : 0;
        failed += typeof answer.failed === "number" ? answer.failed : 0;
      }
      return { processed, failed };
    },
    // Cases finished before a failure have changed too.
    onSettled: invalidate,
  });
}

/** Retry all failed: the portfolio recovery without the unreadable-scan candidates. */
export function useRetryAllFailed() {
  const invalidate = useQueueInvalidation();
  return useMutation({
    mutationFn: () => startPortfolioRecovery({ includeEmptyOcr: false }),
    onSettled: invalidate,
  });
}

export function useDismissQueueDocument() {
  const invalidate = useQueueInvalidation();
  return useMutation({
    mutationFn: (documentId: number) => dismissDocument(documentId),
    onSettled: invalidate,
  });
}
