import { PencilLine } from "lucide-react";
import { useCallback, useState } from "react";
import { documentTaxonomy } from "@/chat";
import { useReadOnly } from "@/core/frame/guards";
import {
  confidencePercent,
  confidenceTone,
  methodLabel,
  type ConfidenceTone,
  type TypeAlternative,
} from "../utils/typeCorrection";
import { DocumentTypeCorrector } from "./DocumentTypeCorrector";

const { documentTypeLabel, familyColor, familyLabel, familyOfType } = documentTaxonomy;

export interface DocumentTypeSummaryProps {
  documentId: number | string;
  /** A taxonomy key; hosts pass "unknown" when the document has none. */
  currentType: string;
  /** The classifier's confidence, 0 to 1. */
  confidence?: number | null;
  /** How the type was chosen: "rule", "llm", "junk_filter", "knn" or another name. */
  method?: string | null;
  alternatives?: readonly TypeAlternative[] | null;
  onCorrected?: (newType: string) => void;
}

const TONE_CLASS: Record<ConfidenceTone, string> = {
  high: "border-granted/30 text-granted",
  middle: "border-partial/30 text-partial",
  low: "border-denied/30 text-denied",
};

const badge = "rounded-full border px-1.5 py-px text-[11px] font-medium tabular-nums";

/**
 * One line naming a document's type, family, confidence and method; writers can open the
 * corrector under it. The host re-reads the document after `onCorrected`.
 */
export function DocumentTypeSummary({
  documentId,
  currentType,
  confidence,
  method,
  alternatives,
  onCorrected,
}: DocumentTypeSummaryProps) {
  const { readOnly } = useReadOnly();
  const [open, setOpen] = useState(false);
  const family = familyOfType(currentType);
  const hasConfidence = typeof confidence === "number" && Number.isFinite(confidence);

  const onSuccess = useCallback(
    (newType: string) => {
      setOpen(false);
      onCorrected?.(newType);
    },
    [onCorrected],
  );
  const onCancel = useCallback(() => setOpen(false), []);

  return (
    <div className="flex flex-col gap-2" data-document-type-summary>
      <div className="flex flex-wrap items-center gap-x-2 gap-y-1 text-xs text-ink-600">
        <span
          aria-hidden="true"
          className="h-2 w-2 shrink-0 rounded-full"
          style={{ backgroundColor: familyColor(family) }}
        />
        <span>Currently:</span>
        <strong className="font-semibold text-ink-900">{documentTypeLabel(currentType)}</strong>
        <span>{`· ${familyLabel(family)}`}</span>
        {hasConfidence && (
          <span
            data-tone={confidenceTone(confidence)}
            className={`${badge} ${TONE_CLASS[confidenceTone(confidence)]}`}
          >
            {`${confidencePercent(confidence)}%`}
          </span>
        )}
        {method ? (
          <span
            title={`Classification method: ${method}`}
            className={`${badge} border-paper-border-strong text-ink-600`}
          >
            {methodLabel(method)}
          </span>
        ) : null}
        {!readOnly && (
          <button
            type="button"
            aria-pressed={open}
            onClick={() => setOpen((o) => !o)}
            className={`ml-auto inline-flex items-center gap-1 rounded-md border px-2 py-0.5 text-xs font-medium ${
              open
                ? "border-accent-soft-border bg-accent-soft text-ink-900"
                : "border-hairline-input bg-bg text-ink-800 hover:bg-bg-hover"
            }`}
          >
            <PencilLine aria-hidden="true" className="h-3 w-3" />
            Correct type
          </button>
        )}
      </div>
      {open && !readOnly && (
        <DocumentTypeCorrector
          documentId={documentId}
          currentType={currentType}
          alternatives={alternatives}
          onSuccess={onSuccess}
          onCancel={onCancel}
        />
      )}
    </div>
  );
}
