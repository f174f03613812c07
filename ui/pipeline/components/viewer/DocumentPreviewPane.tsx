import { ExternalLink, Loader2 } from "lucide-react";
import type { CitationRecord } from "@/chat";
import { useDocumentText } from "@/pipeline/api/documentText";
import type { ViewerData } from "@/pipeline/api/loadViewerDocument";
import { normaliseContentType } from "@/pipeline/utils/documentLink";
import type { HighlightStatus } from "@/pipeline/utils/highlightSearch";
import { PdfPageViewer } from "./PdfPageViewer";

export interface DocumentPreviewPaneProps {
  data: ViewerData;
  documentId: number | null;
  evidenceCitation: CitationRecord | null;
  onPdfHighlightStatus?: (status: HighlightStatus) => void;
}

const NO_TEXT = "[No text available]";

function OpenInNewTab({ url }: { url: string | null }) {
  if (!url) return null;
  return (
    <>
      {" "}
      <a
        href={url}
        target="_blank"
        rel="noopener noreferrer"
        className="inline-flex items-center gap-1 font-medium text-accent hover:underline"
      >
        Open in new tab
        <ExternalLink aria-hidden="true" className="h-3 w-3" />
      </a>
    </>
  );
}

/** Extracted text for types the viewer cannot draw, with the cannot-preview fallback. */
function TextPreview({ data, documentId }: { data: ViewerData; documentId: number | null }) {
  const type = normaliseContentType(data.content_type);
  const read = useDocumentText(documentId);

  if (documentId !== null && read.isPending) {
    return (
      <div role="status" className="flex items-center gap-2 p-6 text-sm text-ink-500">
        <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" />
        Loading document text...
      </div>
    );
  }
  const text = documentId !== null && read.data ? read.data.text.trim() : "";
  if (text !== "" && text !== NO_TEXT) {
    return (
      <div data-preview="text" className="flex min-h-0 flex-1 flex-col">
        <p className="border-b border-hairline-pane px-4 py-2 text-xs text-ink-600">
          <span className="font-semibold text-ink-900">Document Text Preview</span>
          {data.filename ? ` ${data.filename}` : null}
          <OpenInNewTab url={data.url} />
        </p>
        <pre className="min-h-0 flex-1 overflow-auto whitespace-pre-wrap break-words p-4 font-sans text-sm text-ink-800">
          {read.data?.text}
        </pre>
      </div>
    );
  }
  return (
    <div data-preview="fallback" className="p-6 text-sm text-ink-700">
      <p>This document type can’t be previewed inline.</p>
      <p className="mt-1 text-xs text-ink-500">
        {`Content-Type: ${type || "unknown"}`}
        <OpenInNewTab url={data.url} />
      </p>
    </div>
  );
}

/** Chooses the preview by content type: PDF pages, the image itself, or extracted text. */
export function DocumentPreviewPane({
  data,
  documentId,
  evidenceCitation,
  onPdfHighlightStatus,
}: DocumentPreviewPaneProps) {
  const type = normaliseContentType(data.content_type);
  if (type === "application/pdf") {
    return (
      <PdfPageViewer
        data={data}
        documentId={documentId}
        citation={evidenceCitation}
        onHighlightStatusChange={onPdfHighlightStatus}
      />
    );
  }
  if (type.startsWith("image/") && data.url) {
    return (
      <div
        data-preview="image"
        className="flex min-h-0 flex-1 items-start justify-center overflow-auto p-4"
      >
        <img src={data.url} alt={data.filename ?? "Document"} className="max-w-full" />
      </div>
    );
  }
  return <TextPreview data={data} documentId={documentId} />;
}
