import { FileText, Loader2, X } from "lucide-react";
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import type { CitationRecord } from "@/chat";
import type { ViewerData } from "@/pipeline/api/loadViewerDocument";
import { citationCarriesPassage } from "@/pipeline/utils/citationText";
import { normaliseContentType, viewerDocumentId } from "@/pipeline/utils/documentLink";
import { CHECKING, NOT_A_PDF, type HighlightStatus } from "@/pipeline/utils/highlightSearch";
import type { ViewerAccessState } from "@/pipeline/utils/viewerFailure";
import { CitationReceiptPanel } from "./CitationReceiptPanel";
import { DocumentPreviewPane } from "./DocumentPreviewPane";
import { FADE_MS, useFadePresence } from "./useFadePresence";
import { useDocumentLoad } from "./useDocumentLoad";
import { useElementWidth } from "@/core/useElementWidth";

export interface DocumentViewerProps {
  /** A positive integer or its decimal text; anything else is no document. */
  documentId: unknown;
  evidenceCitation?: CitationRecord | null;
  open: boolean;
  onClose: () => void;
  footerSlot?: ReactNode;
  mode?: "modal" | "panel";
  onAccessStateChange?: (state: ViewerAccessState) => void;
}

/** Below this body width the receipt goes under the preview. */
export const STACK_BELOW_PX = 920;

function ViewerBody(props: {
  documentId: number | null;
  citation: CitationRecord | null;
  loading: boolean;
  failureText: string | null;
  data: ViewerData | null;
  onRetry: () => void;
}) {
  const { documentId, citation, data } = props;
  // The highlight status belongs to one document and citation; a change shows "checking" again.
  const [reported, setReported] = useState<{
    citation: CitationRecord | null;
    status: HighlightStatus;
  } | null>(null);
  const withReceipt = data !== null && citationCarriesPassage(citation);
  const { ref: bodyRef, width } = useElementWidth<HTMLDivElement>({ active: withReceipt });

  if (props.loading) {
    return (
      <div
        role="status"
        className="flex flex-1 items-center justify-center gap-2 p-8 text-sm text-ink-500"
      >
        <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" />
        Loading document…
      </div>
    );
  }
  if (props.failureText !== null) {
    return (
      <div
        role="alert"
        data-viewer-failure
        className="flex flex-1 flex-col items-center justify-center gap-2 p-8 text-center text-sm"
      >
        <p className="font-semibold text-ink-900">Could not load document.</p>
        <p className="text-ink-600">{props.failureText}</p>
        <button
          type="button"
          onClick={props.onRetry}
          className="mt-1 rounded-md border border-hairline-input bg-bg px-3 py-1.5 text-xs font-medium text-ink-800 hover:bg-bg-hover"
        >
          Retry
        </button>
      </div>
    );
  }
  if (!data) return <div className="flex-1" />;

  const isPdf = normaliseContentType(data.content_type) === "application/pdf";
  const current = reported && reported.citation === citation ? reported.status : CHECKING;
  const highlightStatus = isPdf ? current : NOT_A_PDF;
  const preview = (
    <DocumentPreviewPane
      data={data}
      documentId={documentId}
      evidenceCitation={citation}
      onPdfHighlightStatus={(status) => setReported({ citation, status })}
    />
  );
  if (!withReceipt) {
    return <div className="flex min-h-0 flex-1 flex-col">{preview}</div>;
  }
  const stacked = width < STACK_BELOW_PX;
  return (
    <div
      ref={bodyRef}
      data-viewer-layout={stacked ? "stacked" : "split"}
      className={`flex min-h-0 flex-1 ${stacked ? "flex-col overflow-y-auto" : "flex-row"}`}
    >
      <div className={`flex min-w-0 flex-col ${stacked ? "min-h-[60vh]" : "min-h-0 flex-1"}`}>
        {preview}
      </div>
      <div
        className={
          stacked
            ? "border-t border-hairline-pane"
            : "flex min-h-0 max-w-[380px] shrink-0 border-l border-hairline-pane"
        }
      >
        <CitationReceiptPanel
          documentId={documentId}
          citation={citation}
          highlightStatus={highlightStatus}
        />
      </div>
    </div>
  );
}

/**
 * One case document in a modal dialog or an inline panel: loads and verifies it, previews it and,
 * when opened from a citation that carries a passage, shows the citation receipt beside it.
 */
export function DocumentViewer({
  documentId: rawId,
  evidenceCitation = null,
  open,
  onClose,
  footerSlot,
  mode = "modal",
  onAccessStateChange,
}: DocumentViewerProps) {
  const documentId = viewerDocumentId(rawId);
  const titleId = useId();
  const { state, retry } = useDocumentLoad(documentId, open, mode, onAccessStateChange);
  const fade = useFadePresence(open);
  const opener = useRef<HTMLElement | null>(null);
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  }, [onClose]);

  // Modal: remember the focused element on opening and give it the focus back after closing.
  useEffect(() => {
    if (mode !== "modal" || !open) return;
    opener.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    return () => {
      const element = opener.current;
      opener.current = null;
      if (element && element.isConnected) window.setTimeout(() => element.focus(), FADE_MS);
    };
  }, [mode, open]);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      if (mode === "modal") {
        event.stopPropagation();
        event.stopImmediatePropagation();
      }
      closeRef.current();
    };
    document.addEventListener("keydown", onKey, mode === "modal");
    return () => document.removeEventListener("keydown", onKey, mode === "modal");
  }, [open, mode]);

  if (mode === "panel" ? !open : !fade.mounted) return null;

  const data = state.documentId === documentId ? state.data : null;
  const title =
    data?.filename ||
    (state.failure
      ? "Document unavailable"
      : documentId !== null
        ? `Document #${documentId}`
        : "—");

  const viewer = (
    <div
      data-document-viewer={mode}
      data-access-state={
        state.loading ? "loading" : state.failure ? state.failure.access : data ? "ready" : "idle"
      }
      className="flex h-full min-h-0 w-full flex-col overflow-hidden bg-paper"
    >
      <header className="flex items-center gap-2 border-b border-hairline-pane px-3 py-2">
        <FileText aria-hidden="true" className="h-4 w-4 shrink-0 text-ink-500" />
        <h2 id={titleId} className="min-w-0 flex-1 truncate text-sm font-semibold text-ink-900">
          {title}
        </h2>
        {data?.url ? (
          <a
            href={data.url}
            target="_blank"
            rel="noopener noreferrer"
            className="rounded-md px-2 py-1 text-xs font-medium text-accent hover:bg-bg-hover"
          >
            Open
          </a>
        ) : null}
        <button
          type="button"
          aria-label="Close viewer"
          title="Close viewer"
          onClick={onClose}
          className="rounded p-1.5 text-ink-500 hover:bg-bg-hover hover:text-ink-900"
        >
          <X aria-hidden="true" className="h-4 w-4" />
        </button>
      </header>
      <ViewerBody
        key={`${documentId}`}
        documentId={documentId}
        citation={evidenceCitation}
        loading={state.loading}
        failureText={state.failure?.text ?? null}
        data={data}
        onRetry={retry}
      />
      {footerSlot ? <footer className="border-t border-hairline-pane">{footerSlot}</footer> : null}
    </div>
  );

  if (mode === "panel") return viewer;
  return (
    <div
      data-viewer-overlay
      onClick={onClose}
      className={`fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4 transition-opacity duration-[120ms] ${
        fade.shown ? "opacity-100" : "opacity-0"
      }`}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onClick={(event) => event.stopPropagation()}
        className="flex h-[90vh] w-full max-w-6xl overflow-hidden rounded-xl shadow-2xl"
      >
        {viewer}
      </div>
    </div>
  );
}
