import type { TypeAlternative } from "./typeCorrection";

/** What the type summary shows for one case document record. */
export interface DocumentTypeInputs {
  documentId: number | string | null;
  currentType: string;
  confidence: number | null;
  method: string | null;
  alternatives: TypeAlternative[];
}

const text = (value: unknown): string | null =>
  typeof value === "string" && value.trim() !== "" ? value : null;

/**
 * Reads a case document record: its id, its type (`document_type`, else `ai_doc_class`, else
 * "unknown"), the classifier's confidence and method, and the alternatives that are records.
 */
export function documentTypeInputs(record: Record<string, unknown>): DocumentTypeInputs {
  const id = record.id ?? record.document_id;
  const confidence = record.classification_confidence;
  const alternatives = Array.isArray(record.classification_alternatives)
    ? record.classification_alternatives.filter(
        (alt): alt is TypeAlternative =>
          alt !== null && typeof alt === "object" && !Array.isArray(alt),
      )
    : [];
  return {
    documentId: typeof id === "number" || typeof id === "string" ? id : null,
    currentType: text(record.document_type) ?? text(record.ai_doc_class) ?? "unknown",
    confidence: typeof confidence === "number" && Number.isFinite(confidence) ? confidence : null,
    method: text(record.classification_method),
    alternatives,
  };
}
