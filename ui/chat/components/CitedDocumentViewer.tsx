import { lazy, Suspense } from "react";
import type { CitationRecord } from "../utils/evidenceTrace";

// The viewer belongs to the pipeline surface, which itself draws on this one's evidence helpers;
// it is loaded when a document is first opened.
const DocumentViewer = lazy(() =>
  import("@/pipeline").then((m) => ({ default: m.DocumentViewer })),
);

export interface OpenedDocument {
  documentId: number;
  citation: CitationRecord | null;
}

/** The document viewer as a modal dialog on an opened document, at its cited passage. */
export function CitedDocumentViewer({
  opened,
  onClose,
}: {
  opened: OpenedDocument | null;
  onClose: () => void;
}) {
  if (!opened) return null;
  return (
    <Suspense fallback={null}>
      <DocumentViewer
        mode="modal"
        open
        documentId={opened.documentId}
        evidenceCitation={opened.citation}
        onClose={onClose}
      />
    </Suspense>
  );
}
