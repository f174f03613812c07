import { useCallback, useMemo, useState } from "react";
import { documentTypeInputs } from "../utils/documentTypeInputs";
import { DocumentTypeSummary } from "./DocumentTypeSummary";

export interface DocumentTypeFooterProps {
  /** The document as the case detail record lists it. */
  document: Record<string, unknown>;
  onCorrected?: (newType: string) => void;
}

/**
 * The type summary for a case document, for the viewer's footer. A correction re-reads the case
 * record (so the document's family updates everywhere); until the host passes the record's new
 * answer the line shows the chosen type without the old classifier's confidence and method.
 */
export function DocumentTypeFooter({ document, onCorrected }: DocumentTypeFooterProps) {
  const inputs = useMemo(() => documentTypeInputs(document), [document]);
  const [corrected, setCorrected] = useState<{
    documentId: number | string;
    from: string;
    to: string;
  } | null>(null);

  const handleCorrected = useCallback(
    (newType: string) => {
      if (inputs.documentId !== null)
        setCorrected({ documentId: inputs.documentId, from: inputs.currentType, to: newType });
      onCorrected?.(newType);
    },
    [inputs.documentId, inputs.currentType, onCorrected],
  );

  if (inputs.documentId === null) return null;
  const pending =
    corrected !== null &&
    corrected.documentId === inputs.documentId &&
    corrected.from === inputs.currentType;
  return (
    <DocumentTypeSummary
      key={inputs.documentId}
      documentId={inputs.documentId}
      currentType={pending ? corrected.to : inputs.currentType}
      confidence={pending ? null : inputs.confidence}
      method={pending ? null : inputs.method}
      alternatives={inputs.alternatives}
      onCorrected={handleCorrected}
    />
  );
}
