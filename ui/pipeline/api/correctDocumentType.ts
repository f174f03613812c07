import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { pipelineFetch } from "./pipelineClient";

/** The service's answer to a type correction. */
export interface TypeCorrectionResult {
  document_id?: number;
  document_type?: string;
  previous_type?: string | null;
  /** Derived rows cleared because they were built under the old type, per kind. */
  intelligence_deleted?: Record<string, unknown> | null;
  reextraction_scheduled?: boolean;
  /** "temporal" for the durable workflow runner; any other value is another queue. */
  reextraction_runner?: string | null;
}

/** A failure's text: its own message when it has one, else "Network error". */
export function correctionFailureMessage(error: unknown): string {
  const message =
    error !== null && typeof error === "object" ? (error as { message?: unknown }).message : null;
  return typeof message === "string" && message.trim() !== "" ? message : "Network error";
}

/**
 * PATCH /api/pipeline/document/{documentId}/type with `{document_type, source: "correct"}`.
 * Fails with an `Error` whose message is the error body's `detail`, else the failure's own
 * message, else "Network error"; HTTP failures are `ApiError`s carrying the status.
 */
export async function correctDocumentType(
  documentId: number | string,
  type: string,
): Promise<TypeCorrectionResult> {
  let response: Response;
  try {
    response = await pipelineFetch(
      `/api/pipeline/document/${encodeURIComponent(String(documentId))}/type`,
      {
        method: "PATCH",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ document_type: type, source: "correct" }),
      },
    );
  } catch (error) {
    throw new Error(correctionFailureMessage(error));
  }
  return readJsonOrThrow<TypeCorrectionResult>(response, "Document type");
}

/**
 * Corrects a document's type. The case records, which list their documents with their types,
 * are read again (the one on screen at once), and so are the classification review list and
 * the cleanup preview's waiting count.
 */
export function useCorrectDocumentType() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ documentId, type }: { documentId: number | string; type: string }) =>
      correctDocumentType(documentId, type),
    onSuccess: () => {
      void client.invalidateQueries({ queryKey: queryKeys.caseRecords() });
      // A corrected type settles the document's classification review.
      void client.invalidateQueries({ queryKey: queryKeys.pipelineReview() });
      void client.invalidateQueries({ queryKey: queryKeys.reviewCleanupPreview() });
    },
  });
}
