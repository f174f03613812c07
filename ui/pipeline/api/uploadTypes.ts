/** The service's answer to an upload (fields the interface reads). */
export interface UploadResponse {
  status?: string;
  document_id?: number | null;
  existing_document_id?: number | null;
  existing_filename?: string | null;
  duplicate_match?: string | null;
  overwrite_allowed?: boolean;
  detail?: string;
  error_message?: string;
  document_type?: string | null;
  ai_doc_class?: string | null;
  text_extracted?: boolean;
}

/** A document's processing record, as the trace endpoint gives it (fields read here). */
export interface DocumentTrace {
  document_id?: number;
  status?: string;
  stage?: string;
  error?: string | null;
  supersession?: { status?: string | null } | null;
  indexing?: { status?: string | null; chunk_count?: number | null } | null;
  queryable?: boolean;
  document_type?: string | null;
  review_state?: { text_extracted?: boolean | null } | null;
}
