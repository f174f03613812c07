import { readJsonOrThrow } from "@/core/api/readJson";
import { pipelineFetch } from "./pipelineClient";

/** Where a document's bytes are, as the service reports it. */
export interface DocumentLink {
  url?: string | null;
  content_type?: string | null;
  filename?: string | null;
}

/** GET /api/pipeline/document/{documentId}/url; HTTP failures are `ApiError`s with the status. */
export async function fetchDocumentLink(
  documentId: number,
  signal?: AbortSignal,
): Promise<DocumentLink> {
  const response = await pipelineFetch(`/api/pipeline/document/${documentId}/url`, { signal });
  return readJsonOrThrow<DocumentLink>(response, "Document link");
}
