import {
  ChevronLeft,
  ChevronRight,
  Download,
  ExternalLink,
  Highlighter,
  Maximize,
  Printer,
  ZoomIn,
  ZoomOut,
} from "lucide-react";
import type { ReactNode } from "react";

export interface PdfToolbarProps {
  currentPage: number;
  pageCount: number | null;
  citedPage: number | null;
  fitMode: boolean;
  status: string | null;
  highlighted: boolean;
  url: string | null;
  filename: string | null;
  onPage: (pageNumber: number) => void;
  onZoomOut: () => void;
  onZoomIn: () => void;
  onFit: () => void;
}

const iconButton =
  "inline-flex h-7 min-w-7 items-center justify-center gap-1 rounded-md px-1.5 text-xs font-medium text-ink-700 hover:bg-bg-hover disabled:cursor-not-allowed disabled:opacity-40";

function ToolButton(props: {
  label: string;
  title?: string;
  onClick: () => void;
  disabled?: boolean;
  pressed?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={props.label}
      title={props.title ?? props.label}
      aria-pressed={props.pressed}
      disabled={props.disabled}
      onClick={props.onClick}
      className={`${iconButton} ${props.pressed ? "bg-bg-hover text-ink-900" : ""}`}
    >
      {props.children}
    </button>
  );
}

/** Opens the PDF in a new window without an opener and prints it once it has had time to load. */
function printDocument(url: string) {
  try {
    const win = window.open(url, "_blank");
    if (!win) return;
    win.opener = null;
    window.setTimeout(() => {
      try {
        win.print();
      } catch {
        // the window may have closed or navigated away
      }
    }, 900);
  } catch {
    // printing is best effort
  }
}

/** Page navigation, zoom, the citation status and the original file's actions. */
export function PdfToolbar(props: PdfToolbarProps) {
  const { currentPage, pageCount, citedPage } = props;
  const count = pageCount ?? 0;
  const showCited =
    citedPage !== null && pageCount !== null && citedPage !== currentPage && citedPage <= count;
  return (
    <div
      role="toolbar"
      aria-label="PDF controls"
      className="flex flex-wrap items-center gap-1 border-b border-hairline-pane bg-bg-muted px-2 py-1.5"
    >
      <ToolButton
        label="Previous page"
        disabled={currentPage <= 1 || pageCount === null}
        onClick={() => props.onPage(currentPage - 1)}
      >
        <ChevronLeft aria-hidden="true" className="h-4 w-4" />
      </ToolButton>
      <span data-page-label className="min-w-12 text-center text-xs tabular-nums text-ink-700">
        {pageCount === null ? "..." : `${currentPage} / ${pageCount}`}
      </span>
      {showCited ? (
        <button
          type="button"
          title={`Go to cited page ${citedPage}`}
          onClick={() => props.onPage(citedPage)}
          className={`${iconButton} border border-accent-soft-border text-accent`}
        >
          {`p.${citedPage}`}
        </button>
      ) : null}
      <ToolButton
        label="Next page"
        disabled={pageCount === null || currentPage >= count}
        onClick={() => props.onPage(currentPage + 1)}
      >
        <ChevronRight aria-hidden="true" className="h-4 w-4" />
      </ToolButton>
      <ToolButton label="Zoom out" onClick={props.onZoomOut} disabled={pageCount === null}>
        <ZoomOut aria-hidden="true" className="h-4 w-4" />
      </ToolButton>
      <ToolButton label="Zoom in" onClick={props.onZoomIn} disabled={pageCount === null}>
        <ZoomIn aria-hidden="true" className="h-4 w-4" />
      </ToolButton>
      <ToolButton
        label="Fit"
        title="Fit page to width"
        pressed={props.fitMode}
        onClick={props.onFit}
        disabled={pageCount === null}
      >
        <Maximize aria-hidden="true" className="h-3.5 w-3.5" />
        Fit
      </ToolButton>
      <span
        role="status"
        data-viewer-status
        className={`min-w-0 flex-1 truncate px-2 text-xs ${
          props.highlighted ? "font-semibold text-ink-900" : "text-ink-600"
        }`}
      >
        {props.highlighted ? (
          <Highlighter aria-hidden="true" className="mr-1 inline h-3.5 w-3.5 text-yellow-600" />
        ) : null}
        {props.status}
      </span>
      {props.url ? (
        <>
          <ToolButton label="Print" onClick={() => printDocument(props.url as string)}>
            <Printer aria-hidden="true" className="h-4 w-4" />
          </ToolButton>
          <a
            href={props.url}
            download={props.filename ?? true}
            target="_blank"
            rel="noopener noreferrer"
            aria-label="Download or open original"
            title="Download or open original"
            className={iconButton}
          >
            <Download aria-hidden="true" className="h-4 w-4" />
          </a>
          <a
            href={props.url}
            target="_blank"
            rel="noopener noreferrer"
            aria-label="Open original"
            title="Open original"
            className={iconButton}
          >
            <ExternalLink aria-hidden="true" className="h-4 w-4" />
          </a>
        </>
      ) : null}
    </div>
  );
}
