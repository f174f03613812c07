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
  /** Read on the pipeline page. */
  filename?: string | null;
  requires_attention?: boolean;
  extraction_scheduled?: boolean;
  queue_position?: number | null;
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
  review_state?: { text_extracted?: boolean | null; needs_review?: boolean | null } | null;
  filename?: string | null;
  retry_count?: number | null;
  intelligence?: { status?: string | null } | null;
  timestamps?: {
    created_at?: string | null;
    started_at?: string | null;
    completed_at?: string | null;
  } | null;
  case_id?: number | null;
}
