import { queryOptions, useQuery } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { nowMs, recordPerf } from "@/core/telemetry/perf";
import { httpStatusOf } from "../utils/viewerFailure";
import { pipelineFetch } from "./pipelineClient";

/** A document's extracted text; "[No text available]" means there is none. */
export interface DocumentText {
  document_id?: number;
  text: string;
}

/** Which view asked, for the "document.text" timing event; unset sends no event. */
export type DocumentTextSource = "pdf_highlight" | "citation_viewer";

export interface DocumentTextOptions {
  signal?: AbortSignal;
  source?: DocumentTextSource;
}

const SLOW_TEXT_MS = 700;

/**
 * GET /api/chat/document/{documentId}/text. With a `source`, reports "document.text" (from
 * 700 ms; failures always) with the HTTP status or "network_error".
 */
export async function fetchDocumentText(
  documentId: number,
  { signal, source }: DocumentTextOptions = {},
): Promise<DocumentText> {
  const start = nowMs();
  let status: number | "network_error" = "network_error";
  let failed = true;
  try {
    const response = await pipelineFetch(`/api/chat/document/${documentId}/text`, { signal });
    status = response.status;
    const body = await readJsonOrThrow<Partial<DocumentText>>(response, "Document text");
    failed = false;
    return { ...body, text: typeof body.text === "string" ? body.text : "" };
  } catch (error) {
    status = httpStatusOf(error) ?? status;
    throw error;
  } finally {
    if (source && !signal?.aborted) {
      recordPerf(
        "document.text",
        start,
        { document_id: documentId, status, source },
        failed ? { always: true } : { thresholdMs: SLOW_TEXT_MS },
      );
    }
  }
}

export interface DocumentTextQueryOptions {
  source?: DocumentTextSource;
  /** A citation's receipt reads the text for itself, once per citation. */
  citation?: unknown;
}

/** The document's extracted text; a failure shows at once and the text is not read on focus. */
export function documentTextQuery(
  documentId: number,
  { source, citation }: DocumentTextQueryOptions = {},
) {
  return queryOptions({
    queryKey: queryKeys.documentText(documentId, source, citation),
    queryFn: ({ signal }) => fetchDocumentText(documentId, { signal, source }),
    retry: false,
    refetchOnWindowFocus: false,
  });
}

/** The extracted text of `documentId`; idle without a document. */
export function useDocumentText(documentId: number | null, options: DocumentTextQueryOptions = {}) {
  return useQuery({
    ...documentTextQuery(documentId ?? 0, options),
    enabled: documentId !== null,
  });
}
