import type { CitationRecord } from "@/chat";
import { useDocumentText } from "@/pipeline/api/documentText";
import { httpStatusOf, UNAVAILABLE_TEXT } from "@/pipeline/utils/viewerFailure";

export interface ReceiptTextState {
  loading: boolean;
  text: string | null;
  error: string | null;
}

const IDLE: ReceiptTextState = { loading: false, text: null, error: null };

/** The extracted text behind a receipt, read for each document and each citation. */
export function useReceiptText(
  documentId: number | null,
  citation: CitationRecord | null,
  enabled: boolean,
): ReceiptTextState {
  const on = documentId !== null && citation !== null && enabled;
  const read = useDocumentText(on ? documentId : null, { source: "citation_viewer", citation });
  if (!on) return IDLE;
  if (read.isPending) return { loading: true, text: null, error: null };
  if (read.isError) {
    const status = httpStatusOf(read.error);
    const message =
      status === 403 || status === 404 ? UNAVAILABLE_TEXT : "Could not load extracted text.";
    return { loading: false, text: null, error: message };
  }
  return { loading: false, text: read.data.text, error: null };
}
