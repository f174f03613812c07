import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";

/** The retry answer's fields that callers read. */
export interface RetryAnswer {
  ok?: boolean;
  status?: string;
  work?: string;
  chunks_indexed?: number;
  detail?: string;
  reason?: string;
}

/**
 * POST /api/pipeline/queue/{document_id}/retry: runs text extraction and indexing of one
 * document again. Fails with the body's `detail`, else "Retry error: <status>".
 */
export async function retryDocument(documentId: number): Promise<RetryAnswer> {
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(apiUrl(`/api/pipeline/queue/${documentId}/retry`), {
      method: "POST",
    });
    status = response.status;
    const body = await readJsonOrThrow<unknown>(response, "Retry");
    return body && typeof body === "object" && !Array.isArray(body) ? (body as RetryAnswer) : {};
  } finally {
    recordRequestPerf(
      "pipeline.retry_document",
      start,
      status,
      { document_id: documentId },
      { always: true },
    );
  }
}

/** Retries one document; the processing queue and its counts are read again afterwards. */
export function useRetryDocument() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (documentId: number) => retryDocument(documentId),
    onSettled: () => {
      void client.invalidateQueries({ queryKey: queryKeys.pipelineQueue() });
      void client.invalidateQueries({ queryKey: queryKeys.pipelineStats() });
    },
  });
}
