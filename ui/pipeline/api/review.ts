import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { ApiError } from "@/core/api/ApiError";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";
import type { TypeAlternative } from "../utils/typeCorrection";

/** A completed document whose classification waits for a person. */
export interface ReviewItem {
  document_id: number;
  case_id?: number | null;
  document_type?: string | null;
  ai_doc_class?: string | null;
  operational_state?: string | null;
  extraction_summary?: string | null;
  ocr_confidence?: number | null;
  classification_confidence?: number | null;
  classification_method?: string | null;
  classification_alternatives?: TypeAlternative[] | null;
}

export interface CleanupPreview {
  reclassify?: number;
  poor_ocr_clear_now?: number;
  poor_ocr_pending_reclassify?: number;
  review_queue?: number;
}

export interface CleanupStart {
  queued?: number;
  already_running?: boolean;
}

const object = (body: unknown): Record<string, unknown> =>
  body && typeof body === "object" && !Array.isArray(body) ? (body as Record<string, unknown>) : {};

/** The review list, at most 50 items; anything but a list is empty. */
export async function fetchReviewQueue(): Promise<ReviewItem[]> {
  const response = await fetch(apiUrl("/api/pipeline/review?limit=50"));
  if (!response.ok) throw new ApiError(`Review error: ${response.status}`, response.status);
  const body: unknown = await response.json();
  return Array.isArray(body) ? (body as ReviewItem[]) : [];
}

/** Confirms (approved) or rejects a document's classification; the item leaves the list. */
export async function reviewDocument(
  documentId: number,
  approved: boolean,
  corrections: Record<string, unknown> | null = null,
): Promise<void> {
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(apiUrl(`/api/pipeline/review/${documentId}`), {
      method: "PATCH",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ approved, corrections }),
    });
    status = response.status;
    if (!response.ok) await readJsonOrThrow(response, "Review");
  } finally {
    recordRequestPerf(
      "pipeline.review_document",
      start,
      status,
      { document_id: documentId, approved },
      { always: true },
    );
  }
}

export async function previewReviewCleanup(): Promise<CleanupPreview> {
  const response = await fetch(apiUrl("/api/pipeline/review-queue/cleanup-preview"));
  return object(await readJsonOrThrow<unknown>(response, "Cleanup preview")) as CleanupPreview;
}

/** Starts the background cleanup; the request says JSON and carries no body. */
export async function startReviewCleanup(): Promise<CleanupStart> {
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(apiUrl("/api/pipeline/review-queue/cleanup"), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
    });
    status = response.status;
    return object(await readJsonOrThrow<unknown>(response, "Cleanup start")) as CleanupStart;
  } finally {
    recordRequestPerf("pipeline.queue_cleanup", start, status, {}, { always: true });
  }
}

export function reviewQuery() {
  return queryOptions({
    queryKey: queryKeys.pipelineReview(),
    queryFn: fetchReviewQueue,
    staleTime: 10_000,
  });
}

export const useReviewQueue = () => useQuery(reviewQuery());

/** Read once per showing and again after a cleanup starts; never on a timer or on focus. */
export function reviewCleanupQuery() {
  return queryOptions({
    queryKey: queryKeys.reviewCleanupPreview(),
    queryFn: previewReviewCleanup,
    staleTime: 0,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
    retry: false,
  });
}

export const useReviewCleanupPreview = () => useQuery(reviewCleanupQuery());

/** A decision takes the document out of the waiting count the cleanup preview shows. */
export function useReviewDocument() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ documentId, approved }: { documentId: number; approved: boolean }) =>
      reviewDocument(documentId, approved),
    onSettled: () => {
      void client.invalidateQueries({ queryKey: queryKeys.pipelineReview() });
      void client.invalidateQueries({ queryKey: queryKeys.reviewCleanupPreview() });
      void client.invalidateQueries({ queryKey: queryKeys.pipelineStats() });
    },
  });
}

export function useStartReviewCleanup() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: startReviewCleanup,
    onSettled: () => {
      void client.invalidateQueries({ queryKey: queryKeys.reviewCleanupPreview() });
      void client.invalidateQueries({ queryKey: queryKeys.pipelineReview() });
      void client.invalidateQueries({ queryKey: queryKeys.pipelineStats() });
    },
  });
}
