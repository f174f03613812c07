import { queryOptions, useQuery } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import { nowMs, recordPerf } from "@/core/telemetry/perf";
import {
  contentUrlDocumentId,
  hasPdfSignature,
  isOpenableExternalLink,
  isPreviewableType,
  normaliseContentType,
} from "../utils/documentLink";
import { httpStatusOf } from "../utils/viewerFailure";
import { fetchDocumentContent } from "./documentContent";
import { fetchDocumentLink } from "./documentLink";

/** What the viewer previews. */
export interface ViewerData {
  /** Where the preview reads from: a local object link, an outside link, or null. */
  url: string | null;
  content_type: string;
  filename: string | null;
  /** The bytes were fetched with the session's token and verified. */
  authenticated: boolean;
  /** The service's content endpoint holds a type the viewer cannot draw. */
  inlinePreviewUnavailable: boolean;
}

/** A loaded document; `bytes`, when present, still needs its local object link. */
export interface LoadedDocument {
  data: ViewerData;
  bytes: Blob | null;
}

/** A load refused by the viewer's own checks (shown to users as a generic failure). */
export class DocumentVerificationError extends Error {
  constructor(reason: string) {
    super(reason);
    this.name = "DocumentVerificationError";
  }
}

/** A byte object with its own media type (any Blob implementation of the page). */
function isTypedBytes(value: unknown): value is Blob {
  if (!value || typeof value !== "object") return false;
  const candidate = value as Partial<Blob>;
  return typeof candidate.type === "string" && typeof candidate.slice === "function";
}

async function verifiedBytes(
  documentId: number,
  expectedType: string,
  signal: AbortSignal,
): Promise<Blob> {
  const bytes: unknown = await fetchDocumentContent(documentId, signal);
  if (!isTypedBytes(bytes)) throw new DocumentVerificationError("bytes are not typed");
  const type = normaliseContentType(bytes.type);
  if (!isPreviewableType(type) || type !== expectedType) {
    throw new DocumentVerificationError("content type differs from the link's");
  }
  if (type === "application/pdf") {
    const head = new Uint8Array(await bytes.slice(0, 5).arrayBuffer());
    if (!hasPdfSignature(head)) throw new DocumentVerificationError("not a PDF");
  }
  return bytes;
}

/**
 * Asks for the document's link and, when it is the service's content endpoint, fetches and
 * verifies the bytes (identity, type, PDF signature). Reports "document.open_url" (from
 * 700 ms; failures always) unless the request was aborted.
 */
export async function loadViewerDocument(
  documentId: number,
  signal: AbortSignal,
  mode: "modal" | "panel",
): Promise<LoadedDocument> {
  const start = nowMs();
  let status: number | "network_error" = "network_error";
  let failed = true;
  try {
    const link = await fetchDocumentLink(documentId, signal);
    status = 200;
    const url = typeof link.url === "string" ? link.url.trim() : "";
    const filename = typeof link.filename === "string" && link.filename ? link.filename : null;
    const origin = typeof window === "undefined" ? "http://localhost" : window.location.origin;
    const linkedId = url === "" ? null : contentUrlDocumentId(url, origin);
    let loaded: LoadedDocument;
    if (linkedId !== null) {
      if (linkedId !== documentId) {
        throw new DocumentVerificationError("document identity could not be verified");
      }
      const type = normaliseContentType(link.content_type);
      if (!isPreviewableType(type)) {
        loaded = {
          data: {
            url: null,
            content_type: type,
            filename,
            authenticated: false,
            inlinePreviewUnavailable: true,
          },
          bytes: null,
        };
      } else {
        const bytes = await verifiedBytes(documentId, type, signal);
        loaded = {
          data: {
            url: null,
            content_type: type,
            filename,
            authenticated: true,
            inlinePreviewUnavailable: false,
          },
          bytes,
        };
      }
    } else {
      if (url !== "" && !isOpenableExternalLink(url)) {
        throw new DocumentVerificationError("link is not an http(s) address");
      }
      loaded = {
        data: {
          url: url === "" ? null : url,
          content_type: typeof link.content_type === "string" ? link.content_type : "",
          filename,
          authenticated: false,
          inlinePreviewUnavailable: false,
        },
        bytes: null,
      };
    }
    failed = false;
    return loaded;
  } catch (error) {
    const errorStatus = httpStatusOf(error);
    status = errorStatus ?? (error instanceof DocumentVerificationError ? status : "network_error");
    throw error;
  } finally {
    if (!signal.aborted) {
      recordPerf(
        "document.open_url",
        start,
        { document_id: documentId, status, mode },
        failed ? { always: true } : { thresholdMs: 700 },
      );
    }
  }
}

/**
 * A verified document for the viewer, read afresh for each opening: it is dropped as soon as no
 * viewer shows it, never read again while shown, and a failure is final (the viewer offers a
 * retry). The bytes stay bytes here; each viewer makes and releases its own object link.
 */
export function viewerDocumentQuery(documentId: number, mode: "modal" | "panel") {
  return queryOptions({
    queryKey: queryKeys.viewerDocument(documentId, mode),
    queryFn: ({ signal }) => loadViewerDocument(documentId, signal, mode),
    staleTime: Infinity,
    gcTime: 0,
    retry: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
  });
}

/** The document `documentId` for a viewer in `mode`; idle without a document. */
export function useViewerDocument(documentId: number | null, mode: "modal" | "panel") {
  return useQuery({
    ...viewerDocumentQuery(documentId ?? 0, mode),
    enabled: documentId !== null,
  });
}
