/** The processing badges of a document row and its reprocess rule. */

import { documentTaxonomy } from "@/chat";
import { operationalStateBadge, type RetryAnswer } from "@/pipeline";
import { classificationMethodLabel, sourceLabel, textOf, type DocumentRecord } from "./record";

const { familyOfDocument, lexFamily, lexSubtypeLabel } = documentTaxonomy;

export type BadgeTone = "neutral" | "accent" | "success" | "warning" | "failure";

export interface Badge {
  label: string;
  tone: BadgeTone;
}

const REVIEW_BELOW = 0.7;

/** True when the Lex family names a family other than the one the document is filed under. */
export function lexFamilyMismatch(doc: DocumentRecord): boolean {
  const lex = lexFamily(doc);
  return lex !== null && lex !== familyOfDocument(doc);
}

/** The badges in their fixed order; none when the record carries nothing to show. */
export function processingBadges(doc: DocumentRecord): Badge[] {
  const source = textOf(doc.source);
  const method = textOf(doc.classification_method);
  const subtype = lexSubtypeLabel(doc);
  const mismatch = lexFamilyMismatch(doc);
  const confidence =
    typeof doc.classification_confidence === "number" &&
    Number.isFinite(doc.classification_confidence)
      ? doc.classification_confidence
      : null;
  const confirmed = textOf(doc.confirmed_document_type) !== null;
  const operational = operationalStateBadge(doc.operational_state);
  const flags = [doc.text_extracted, doc.has_chunks, doc.has_intelligence];
  const hasAny =
    source !== null ||
    method !== null ||
    subtype !== null ||
    mismatch ||
    confidence !== null ||
    confirmed ||
    operational !== null ||
    flags.some((f) => typeof f === "boolean");
  if (!hasAny) return [];

  const out: Badge[] = [];
  if (source) out.push({ label: sourceLabel(source), tone: "neutral" });
  if (method) out.push({ label: classificationMethodLabel(method), tone: "neutral" });
  if (subtype) out.push({ label: `Lex: ${subtype}`, tone: "accent" });
  if (confidence !== null) {
    const percent = Math.min(100, Math.max(0, Math.round(confidence * 100)));
    out.push({ label: `${percent}%`, tone: "neutral" });
  }
  if ((confidence !== null && confidence < REVIEW_BELOW) || mismatch) {
    out.push({ label: "Needs review", tone: "warning" });
  }
  if (confirmed) out.push({ label: "✓ Confirmed", tone: "success" });
  if (operational) {
    out.push({
      label: operational.label,
      tone: operational.tone,
    });
  } else if (doc.has_intelligence) {
    out.push({ label: "Fully processed", tone: "success" });
  } else if (doc.has_chunks) {
    out.push({ label: "Chat only", tone: "accent" });
  } else if (doc.text_extracted === true) {
    out.push({ label: "Not indexed", tone: "neutral" });
  } else if (doc.text_extracted === false) {
    out.push({ label: "Needs OCR", tone: "warning" });
  }
  return out;
}

/** Whether the row offers "Reprocess": no text and nothing derived from it. */
export function needsReprocess(doc: DocumentRecord): boolean {
  return doc.text_extracted === false && !doc.has_chunks && !doc.has_intelligence;
}

export const REPROCESS_UNAVAILABLE = "Reprocess unavailable — re-upload required";

/** The failure text of a retry answer, or null when it succeeded. */
export function reprocessFailure(answer: RetryAnswer): string | null {
  if (answer.ok !== false && answer.status !== "not_implemented") return null;
  return textOf(answer.detail) ?? textOf(answer.reason) ?? REPROCESS_UNAVAILABLE;
}

/**
 * The failure text of a thrown retry: its message, except that a 404 (the retry is not offered
 * by this service) reads as the unavailable text.
 */
export function reprocessErrorText(error: unknown): string {
  if (error && typeof error === "object" && (error as { status?: unknown }).status === 404) {
    return REPROCESS_UNAVAILABLE;
  }
  return error instanceof Error && error.message ? error.message : REPROCESS_UNAVAILABLE;
}
