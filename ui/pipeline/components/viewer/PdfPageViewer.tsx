import { Download, Loader2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { evidenceTrace, type CitationRecord } from "@/chat";
import type { ViewerData } from "@/pipeline/api/loadViewerDocument";
import { VIEWER_UNAVAILABLE, type HighlightStatus } from "@/pipeline/utils/highlightSearch";
import { createCanvasPool } from "./canvasPool";
import { createDrawQueue } from "./drawQueue";
import { PdfPage } from "./PdfPage";
import { PdfToolbar } from "./PdfToolbar";
import { useHighlightSearch } from "./useHighlightSearch";
import { usePdfDocument } from "./usePdfDocument";
import { usePdfLayout } from "./usePdfLayout";

export interface PdfPageViewerProps {
  data: ViewerData;
  documentId: number | null;
  citation: CitationRecord | null;
  onHighlightStatusChange?: (status: HighlightStatus) => void;
}

/** Rendered PDF pages with zoom, fit to width, page navigation and the citation highlight. */
export function PdfPageViewer({
  data,
  documentId,
  citation,
  onHighlightStatusChange,
}: PdfPageViewerProps) {
  const columnRef = useRef<HTMLDivElement>(null);
  const doc = usePdfDocument(data.url);
  const citedPage = citation ? evidenceTrace.inferredPage(citation) : null;
  const layout = usePdfLayout(columnRef, doc.sizes, citedPage);
  const highlight = useHighlightSearch(doc.renderer, doc.pdf, documentId, citation, citedPage);
  const { goToPage, currentPage } = layout;
  const [queue] = useState(createDrawQueue);
  const [canvases] = useState(() => createCanvasPool());
  useEffect(() => queue.setFocus(currentPage), [queue, currentPage]);

  const report = useRef(onHighlightStatusChange);
  useEffect(() => {
    report.current = onHighlightStatusChange;
  }, [onHighlightStatusChange]);
  useEffect(() => {
    if (doc.error) report.current?.(VIEWER_UNAVAILABLE);
    else if (highlight.status) report.current?.(highlight.status);
  }, [doc.error, highlight.status]);

  const matchedPage = highlight.match?.pageNumber ?? null;
  useEffect(() => {
    if (matchedPage !== null) goToPage(matchedPage, true);
  }, [matchedPage, goToPage]);

  if (doc.error) {
    return (
      <div data-pdf-viewer="failed" className="flex h-full min-h-0 flex-col">
        <div className="flex flex-wrap items-center gap-2 border-b border-hairline-pane bg-bg-muted px-3 py-2 text-xs">
          <span role="status" data-viewer-status className="flex-1 text-ink-700">
            {doc.error}
          </span>
          {data.url ? (
            <a
              href={data.url}
              download={data.filename ?? "document.pdf"}
              title="Download"
              className="inline-flex items-center gap-1 font-medium text-accent hover:underline"
            >
              <Download aria-hidden="true" className="h-3.5 w-3.5" />
              {data.filename ?? "document.pdf"}
            </a>
          ) : null}
        </div>
        <p className="p-6 text-sm text-ink-600">
          This PDF could not be rendered safely. Download it to inspect it outside the application.
        </p>
      </div>
    );
  }

  const status =
    highlight.message ?? (citedPage !== null ? `Cited location: p.${citedPage}` : null);
  const { pdf, renderer } = doc;
  const ready = !doc.loading && pdf !== null && renderer !== null;
  return (
    <div data-pdf-viewer={ready ? "ready" : "loading"} className="flex h-full min-h-0 flex-col">
      <PdfToolbar
        currentPage={layout.currentPage}
        pageCount={ready ? doc.sizes.length : null}
        citedPage={citedPage}
        fitMode={layout.fitMode}
        status={status}
        highlighted={highlight.match !== null}
        url={data.url}
        filename={data.filename}
        onPage={(page) => goToPage(page)}
        onZoomOut={layout.zoomOut}
        onZoomIn={layout.zoomIn}
        onFit={layout.fitToWidth}
      />
      <div
        ref={columnRef}
        data-pdf-column
        // The pages scroll here; focus lets the keyboard scroll them.
        tabIndex={0}
        role="region"
        aria-label={`Pages of ${data.filename ?? "the document"}`}
        onScroll={layout.onScroll}
        className="min-h-0 flex-1 overflow-auto bg-bg-tint-half p-3"
      >
        {ready ? (
          <div className="flex flex-col gap-3">
            {doc.sizes.map((size, i) => (
              <PdfPage
                key={i + 1}
                pageNumber={i + 1}
                size={size}
                scale={layout.scale}
                near={layout.near.has(i + 1)}
                renderer={renderer}
                pdf={pdf}
                boxes={matchedPage === i + 1 ? (highlight.match?.boxes ?? null) : null}
                pageRef={layout.pageRef}
                queue={queue}
                canvases={canvases}
              />
            ))}
          </div>
        ) : (
          <div
            role="status"
            className="flex items-center justify-center gap-2 p-8 text-sm text-ink-500"
          >
            <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" />
            Loading enhanced PDF viewer...
          </div>
        )}
      </div>
    </div>
  );
}
