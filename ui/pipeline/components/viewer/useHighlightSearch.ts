import { useEffect, useState } from "react";
import type { CitationRecord } from "@/chat";
import { fetchDocumentText } from "@/pipeline/api/documentText";
import { resolveCitationPassage } from "@/pipeline/utils/citationPassage";
import { findPassageOnPage, type PageMatch } from "@/pipeline/utils/findPassage";
import {
  runHighlightSearch,
  SEARCHING,
  SEARCHING_MESSAGE,
  type HighlightStatus,
} from "@/pipeline/utils/highlightSearch";
import type { PdfDocument, PdfRenderer } from "@/pipeline/utils/pdfRenderer";

export interface HighlightState {
  match: PageMatch | null;
  message: string | null;
  status: HighlightStatus | null;
}

const NONE: HighlightState = { match: null, message: null, status: null };

/** Reads one page's text items and looks for the passage on it. */
export async function searchPdfPage(
  pdf: PdfDocument,
  pageNumber: number,
  passage: string,
): Promise<PageMatch | null> {
  const page = await pdf.getPage(pageNumber);
  const viewport = page.getViewport(1);
  return findPassageOnPage(await page.textItems(), viewport, pageNumber, passage);
}

/**
 * Finds the citation in the PDF whenever renderer, document and citation are all present;
 * a newer search (or unmount) discards the results of an older one.
 */
export function useHighlightSearch(
  renderer: PdfRenderer | null,
  pdf: PdfDocument | null,
  documentId: number | null,
  citation: CitationRecord | null,
  citedPage: number | null,
): HighlightState {
  const [state, setState] = useState<HighlightState>(NONE);

  useEffect(() => {
    if (!renderer || !pdf || !citation) {
      setState(NONE);
      return;
    }
    const abort = new AbortController();
    setState({ match: null, message: SEARCHING_MESSAGE, status: SEARCHING });
    runHighlightSearch({
      citedPage,
      pageCount: pdf.numPages,
      resolve: () =>
        resolveCitationPassage(documentId, citation, async (id) => {
          const body = await fetchDocumentText(id, {
            signal: abort.signal,
            source: "pdf_highlight",
          });
          return body.text;
        }),
      searchPage: (page, passage) => searchPdfPage(pdf, page, passage),
      isStale: () => abort.signal.aborted,
    }).then((outcome) => {
      if (!abort.signal.aborted) setState(outcome);
    });
    return () => abort.abort();
  }, [renderer, pdf, documentId, citation, citedPage]);

  return state;
}
