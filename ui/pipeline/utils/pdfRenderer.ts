import type { PageTextItem, Transform } from "./findPassage";

/** A page's geometry at one scale. */
export interface PdfViewport {
  width: number;
  height: number;
  scale: number;
  transform: Transform;
}

/** A draw that can be cancelled; its promise rejects with a cancellation when it is. */
export interface PdfRenderTask {
  promise: Promise<void>;
  cancel(): void;
}

export interface PdfPage {
  getViewport(scale: number): PdfViewport;
  render(canvas: HTMLCanvasElement, viewport: PdfViewport): PdfRenderTask;
  /** The page's text items; items of other kinds (marked content) are left out. */
  textItems(): Promise<PageTextItem[]>;
  /**
   * Lets go of what drawing the page kept (its parsed drawing operations and their objects) when
   * no draw of it is running; a later draw reads them again.
   */
  release?(): void;
}

export interface PdfDocument {
  numPages: number;
  getPage(pageNumber: number): Promise<PdfPage>;
  destroy(): Promise<void>;
}

/** The slice of a PDF library the viewer needs; one instance serves the whole application. */
export interface PdfRenderer {
  open(url: string): { promise: Promise<PdfDocument>; destroy(): void };
  isCancellation(error: unknown): boolean;
}
