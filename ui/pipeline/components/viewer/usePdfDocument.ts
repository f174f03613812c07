import { useEffect, useState } from "react";
import type { PdfDocument, PdfRenderer } from "@/pipeline/utils/pdfRenderer";
import { loadPdfRenderer } from "./pdfRendererLoader";

export interface PageSize {
  width: number;
  height: number;
}

export interface PdfDocumentState {
  renderer: PdfRenderer | null;
  /** The opened document; set while the page sizes are still being read. */
  pdf: PdfDocument | null;
  /** Every page's size at scale 1, read once per document. */
  sizes: PageSize[];
  /** True until the page sizes are known. */
  loading: boolean;
  error: string | null;
}

const LOADING: PdfDocumentState = {
  renderer: null,
  pdf: null,
  sizes: [],
  loading: true,
  error: null,
};

export const PDF_LOAD_FAILED = "Enhanced PDF viewer could not load this document.";

function messageOf(error: unknown): string {
  return error instanceof Error && error.message.trim() !== "" ? error.message : PDF_LOAD_FAILED;
}

/**
 * Every page's size at scale 1, in page order. All pages are asked for at once: one after
 * another, a long document waits a worker round trip per page before anything shows.
 */
export function readPageSizes(pdf: PdfDocument): Promise<PageSize[]> {
  const numbers = Array.from({ length: pdf.numPages }, (_, i) => i + 1);
  return Promise.all(
    numbers.map(async (n) => {
      const { width, height } = (await pdf.getPage(n)).getViewport(1);
      return { width, height };
    }),
  );
}

/**
 * Opens the PDF at `url` with the shared renderer and reads its page sizes. `url` is an object
 * link to bytes the viewer already read through the query cache; the opened document is not
 * kept in that cache because it must be destroyed when the view lets go of it. The document is
 * handed out as soon as it opens, so that work needing no layout (the citation search) runs
 * while the sizes are read.
 */
export function usePdfDocument(url: string | null): PdfDocumentState {
  const [state, setState] = useState<PdfDocumentState>(LOADING);

  useEffect(() => {
    let live = true;
    let opened: { destroy(): void } | null = null;
    setState(LOADING);
    (async () => {
      if (!url) throw new Error(PDF_LOAD_FAILED);
      const renderer = await loadPdfRenderer();
      if (!live) return;
      const task = renderer.open(url);
      opened = task;
      const pdf = await task.promise;
      if (!live) return;
      setState({ ...LOADING, renderer, pdf });
      const sizes = await readPageSizes(pdf);
      if (live) setState({ renderer, pdf, sizes, loading: false, error: null });
    })().catch((error: unknown) => {
      if (live) setState({ ...LOADING, loading: false, error: messageOf(error) });
    });
    return () => {
      live = false;
      opened?.destroy();
    };
  }, [url]);

  return state;
}
