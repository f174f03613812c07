import { FileText } from "lucide-react";
import { buttonClass } from "../Card";

export interface DocumentViewerSlotProps {
  caseId: number;
  documentId: number;
  /** The evidence citation to highlight, when the preview was opened from one. */
  citation: unknown;
  onClose: () => void;
}

/**
 * Where the document viewer goes. This build does not carry the viewer yet, so the slot says so,
 * names the document, and closing it unpins the document as the viewer would.
 */
export function DocumentViewerSlot({ documentId, citation, onClose }: DocumentViewerSlotProps) {
  return (
    <div
      data-slot="document-viewer"
      className="flex flex-col gap-2 rounded-lg border border-dashed border-paper-border-strong bg-bg-muted p-4 text-sm"
    >
      <p className="flex items-center gap-2 font-semibold text-ink-900">
        <FileText aria-hidden="true" className="h-4 w-4" />
        {`Preview of document #${documentId} is not available yet`}
      </p>
      <p className="text-ink-600">
        {citation
          ? "The cited passage will be highlighted once the viewer is part of this build."
          : "The document viewer is not part of this build yet."}
      </p>
      <div>
        <button type="button" onClick={onClose} className={buttonClass}>
          Close document
        </button>
      </div>
    </div>
  );
}
