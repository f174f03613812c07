import type { ReactNode } from "react";
import type { CitationRecord } from "@/chat";
import { DocumentViewer, type ViewerAccessState } from "@/pipeline";

export interface DocumentViewerSlotProps {
  caseId: number;
  documentId: number;
  /** The evidence citation to highlight, when the preview was opened from one. */
  citation: unknown;
  onClose: () => void;
  /** Shown under the viewer (the document's type summary). */
  footer?: ReactNode;
  onAccessStateChange?: (documentId: number, state: ViewerAccessState) => void;
}

function asCitation(value: unknown): CitationRecord | null {
  return value && typeof value === "object" && !Array.isArray(value)
    ? (value as CitationRecord)
    : null;
}

/** The sidecar's preview: the document viewer in panel form for the pinned document. */
export function DocumentViewerSlot({
  documentId,
  citation,
  onClose,
  footer,
  onAccessStateChange,
}: DocumentViewerSlotProps) {
  return (
    <div data-slot="document-viewer" className="flex min-h-[70vh] flex-1 flex-col md:min-h-0">
      <DocumentViewer
        mode="panel"
        open
        documentId={documentId}
        evidenceCitation={asCitation(citation)}
        onClose={onClose}
        footerSlot={footer}
        onAccessStateChange={(state) => onAccessStateChange?.(documentId, state)}
      />
    </div>
  );
}
