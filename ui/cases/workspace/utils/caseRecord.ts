/** The fields of the case detail record that the case page reads; every one may be missing. */

export interface CaseNote {
  id?: number | string | null;
  content?: string | null;
  tag?: string | null;
  author?: string | null;
  author_color?: string | null;
  created_at?: string | null;
  source_conversation_id?: string | null;
  source_message_id?: string | null;
}

/** A document record of the case; the Documents tab reads further fields by name. */
export interface CaseDocument {
  [field: string]: unknown;
  id?: number | string | null;
  document_id?: number | string | null;
  filename?: string | null;
  original_filename?: string | null;
  created_at?: string | null;
  text_extracted?: boolean | null;
  has_chunks?: boolean | null;
  has_intelligence?: boolean | null;
}

export interface CounselEntry {
  role?: string | null;
  counsel_firm_name?: string | null;
}

/** One person-confirmed correction of a case field, newest first in the record. */
export interface FieldCorrectionEntry {
  id?: number | null;
  field?: string | null;
  old_value?: string | null;
  new_value?: string | null;
  source_document_id?: number | null;
  source_note?: string | null;
  at?: string | null;
  corrected_by?: string | null;
}

export interface CaseRecord {
  id?: number | null;
  case_caption?: string | null;
  claim?: {
    claimant_name?: string | null;
    plaintiff_employer?: string | null;
    employer?: string | null;
  } | null;
  nyscef_index_number?: string | null;
  court?: string | null;
  county?: string | null;
  plaintiff_employer?: string | null;
  employer?: string | null;
  accident_date?: string | null;
  case_status?: string | null;
  document_intelligence?: {
    count?: number | null;
    last_analyzed_at?: string | null;
    updated_at?: string | null;
  } | null;
  case_briefing?: { briefing_text?: string | null; generated_at?: string | null } | null;
  notes?: CaseNote[] | null;
  documents?: CaseDocument[] | null;
  current_counsel?: CounselEntry[] | null;
  defense_firm?: string | null;
  assigned_judge?: string | null;
  field_corrections?: FieldCorrectionEntry[] | null;
  /** All the case's documents and how many are in each operational state. */
  canonical_truth?: {
    received_total?: number | null;
    operational_buckets?: Record<string, number> | null;
  } | null;
}

/** New-since-briefing record: whether a briefing exists and what arrived after it. */
export interface NewSinceBriefing {
  has_briefing?: boolean;
  count?: number;
  since?: string | null;
}

function nonEmpty(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

/** The raw caption text: `case_caption`, else the claimant's name, else empty. */
export function rawCaption(record: CaseRecord | null | undefined): string {
  return nonEmpty(record?.case_caption) ?? nonEmpty(record?.claim?.claimant_name) ?? "";
}

/** First non-empty of the four employer fields. */
export function plaintiffEmployer(record: CaseRecord): string | null {
  return (
    nonEmpty(record.plaintiff_employer) ??
    nonEmpty(record.employer) ??
    nonEmpty(record.claim?.plaintiff_employer) ??
    nonEmpty(record.claim?.employer)
  );
}

/** The id of a document record: `id`, else `document_id`. */
export function documentIdOf(doc: CaseDocument): number | null {
  const id = doc.id ?? doc.document_id;
  return typeof id === "number" && Number.isSafeInteger(id) && id > 0 ? id : null;
}

export function documentsOf(record: CaseRecord | null | undefined): CaseDocument[] {
  return Array.isArray(record?.documents) ? record.documents : [];
}
