import { useEffect, useState } from "react";
import type { CitationRecord } from "@/chat";
import { fetchDocumentText } from "@/pipeline/api/documentText";
import { httpStatusOf, UNAVAILABLE_TEXT } from "@/pipeline/utils/viewerFailure";

export interface ReceiptTextState {
  loading: boolean;
  text: string | null;
  error: string | null;
}

const IDLE: ReceiptTextState = { loading: false, text: null, error: null };

/** The extracted text behind a receipt, fetched again for every document or citation. */
export function useReceiptText(
  documentId: number | null,
  citation: CitationRecord | null,
  enabled: boolean,
): ReceiptTextState {
  const [state, setState] = useState<ReceiptTextState>(IDLE);
  useEffect(() => {
    if (documentId === null || !citation || !enabled) {
      setState(IDLE);
      return;
    }
    const abort = new AbortController();
    setState({ loading: true, text: null, error: null });
    fetchDocumentText(documentId, { signal: abort.signal, source: "citation_viewer" }).then(
      (body) => {
        if (!abort.signal.aborted) setState({ loading: false, text: body.text, error: null });
      },
      (error: unknown) => {
        if (abort.signal.aborted) return;
        const status = httpStatusOf(error);
        const message =
          status === 403 || status === 404 ? UNAVAILABLE_TEXT : "Could not load extracted text.";
        setState({ loading: false, text: null, error: message });
      },
    );
    return () => abort.abort();
  }, [documentId, citation, enabled]);
  return state;
}
