/** Reading one document record of the case detail record for the Documents tab. */

import { documentTaxonomy } from "@/chat";
import type { CaseDocument } from "../caseRecord";

const { documentTypeLabel } = documentTaxonomy;

/** A document record as the Documents tab reads it; every field may be missing. */
export type DocumentRecord = CaseDocument;

/** `document_id`, else `id`, as a number; only a safe integer above 0 is an id. */
export function docId(doc: DocumentRecord): number | null {
  const raw = doc.document_id ?? doc.id;
  if (raw === null || raw === undefined || raw === "") return null;
  const n = typeof raw === "number" ? raw : typeof raw === "string" ? Number(raw.trim()) : NaN;
  return Number.isSafeInteger(n) && n > 0 ? n : null;
}

export const textOf = (value: unknown): string | null =>
  typeof value === "string" && value.trim() !== "" ? value : null;

/** The type shown for a record: `document_type`, else `ai_doc_class`, else "unknown". */
export function displayType(doc: DocumentRecord): string {
  return textOf(doc.document_type) ?? textOf(doc.ai_doc_class) ?? "unknown";
}

export function typeLabelOf(doc: DocumentRecord): string {
  return documentTypeLabel(displayType(doc));
}

const SOURCE_LABELS: Readonly<Record<string, string>> = {
  NYSCEF: "NYSCEF",
  L_Drive: "L Drive",
  Manual_Upload: "Upload",
  Google_Drive: "Google Drive",
};

const METHOD_LABELS: Readonly<Record<string, string>> = {
  rule: "Rule",
  llm: "LLM",
  junk_filter: "Junk filter",
  knn: "kNN",
};

const own = (table: object, key: string) => Object.prototype.hasOwnProperty.call(table, key);

export const sourceLabel = (source: string) =>
  own(SOURCE_LABELS, source) ? SOURCE_LABELS[source] : source;

export const classificationMethodLabel = (method: string) =>
  own(METHOD_LABELS, method) ? METHOD_LABELS[method] : method;

/** "Preview <filename>", or "Preview document <id>" without a file name. */
export function previewLabel(doc: DocumentRecord, id: number | null): string {
  const name = textOf(doc.filename);
  return name ? `Preview ${name}` : `Preview document ${id ?? ""}`.trimEnd();
}
