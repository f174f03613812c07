import type { PdfRenderer } from "@/pipeline/utils/pdfRenderer";

let shared: Promise<PdfRenderer> | null = null;

/**
 * The application's one PDF renderer, loaded on first use in its own chunk (with its worker).
 * A failed load is forgotten so that a later viewer can try again.
 */
export function loadPdfRenderer(): Promise<PdfRenderer> {
  if (!shared) {
    shared = import("./pdfjsRenderer").then((module) => module.createPdfjsRenderer());
    shared.catch(() => {
      shared = null;
    });
  }
  return shared;
}
