import { DocumentTypeFooter, DocumentViewer } from "@/pipeline";
import type { CitationRecord } from "@/chat";
import type { DocumentRecord } from "@/cases/workspace/utils/documents/record";

export interface DocumentViewerPanelProps {
  documentId: number;
  /** The case record's entry for the document, when it lists it. */
  doc: DocumentRecord | null;
  citation: unknown;
  reading: boolean;
  onReading: (reading: boolean) => void;
  onClose: () => void;
}

function asCitation(value: unknown): CitationRecord | null {
  return value && typeof value === "object" && !Array.isArray(value)
    ? (value as CitationRecord)
    : null;
}

/** The open document beside the list, with its type line and the Split / Reading switch. */
export function DocumentViewerPanel(props: DocumentViewerPanelProps) {
  return (
    <section
      aria-label="Document viewer"
      className="flex min-h-[70vh] min-w-0 flex-1 flex-col overflow-hidden rounded-xl border border-paper-border bg-paper shadow-sm md:sticky md:top-0 md:h-[calc(100vh-22rem)] md:min-h-[28rem]"
    >
      <div
        role="group"
        aria-label="Viewer layout"
        className="flex items-center gap-1 border-b border-hairline-pane px-3 py-1.5"
      >
        {[
          { reading: false, label: "Split" },
          { reading: true, label: "Reading" },
        ].map((option) => (
          <button
            key={option.label}
            type="button"
            aria-pressed={props.reading === option.reading}
            onClick={() => props.onReading(option.reading)}
            className={`rounded-md px-2.5 py-0.5 text-xs font-medium ${
              props.reading === option.reading
                ? "bg-accent-soft text-ink-900"
                : "text-ink-600 hover:bg-bg-hover"
            }`}
          >
            {option.label}
          </button>
        ))}
      </div>
      <div className="flex min-h-0 flex-1 flex-col">
        <DocumentViewer
          mode="panel"
          open
          documentId={props.documentId}
          evidenceCitation={asCitation(props.citation)}
          onClose={props.onClose}
          footerSlot={props.doc ? <DocumentTypeFooter document={{ ...props.doc }} /> : undefined}
        />
      </div>
    </section>
  );
}
