import { ApiError } from "@/core/api/ApiError";
import { pipelineFetch } from "./pipelineClient";

/**
 * GET /api/pipeline/document/{documentId}/content as a typed byte object (its type is the
 * response's Content-Type). A non-2xx answer fails with an `ApiError` carrying the status.
 */
export async function fetchDocumentContent(
  documentId: number,
  signal?: AbortSignal,
): Promise<Blob> {
  const response = await pipelineFetch(`/api/pipeline/document/${documentId}/content`, { signal });
  if (!response.ok) {
    throw new ApiError(`Document content error: ${response.status}`, response.status);
  }
  return response.blob();
}
