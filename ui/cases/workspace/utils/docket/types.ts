/** Shapes of the court docket mirror and its reconciliation, as the service sends them. */

export type RefreshStatus = "queued" | "refreshing" | "complete" | "failed";

export interface DocketRefresh {
  status?: RefreshStatus | string | null;
  error?: string | null;
  progress_message?: string | null;
}

export interface DocketSummary {
  total?: number | null;
  events?: number | null;
  documents?: number | null;
  acquired?: number | null;
  high_value?: number | null;
}

export interface DocketEntry {
  id: number;
  docket_number?: number | string | null;
  document_filed_date?: string | null;
  docket_entry_date?: string | null;
  document_name?: string | null;
  document_description?: string | null;
  entry_text?: string | null;
  entry_kind?: "document" | "event" | string | null;
  can_acquire?: boolean | null;
  requires_unicourt_order?: boolean | null;
  acquisition_mode?: string | null;
  acquisition_status?: string | null;
  queue_status?: string | null;
  queue_error?: string | null;
  queue_progress?: string | null;
  linked_document_id?: number | null;
  source_case_number?: string | null;
  source_caption?: string | null;
  source_is_primary?: boolean | null;
  unicourt_case_id?: string | number | null;
  unicourt_document_id?: string | number | null;
  strategic_priority?: string | null;
  motion_sequence?: string | number | null;
}

/** The court-docket data provider whose mirror this is. */
export interface DocketProvider {
  name?: string | null;
}

export interface DocketResponse {
  case_id?: number | string | null;
  nyscef_index_number?: string | null;
  last_synced_at?: string | null;
  schema_ready?: boolean | null;
  summary?: DocketSummary | null;
  refresh?: DocketRefresh | null;
  entries?: DocketEntry[] | null;
  provider?: DocketProvider | null;
}

export interface RefreshAnswer {
  refresh?: DocketRefresh | null;
}

export interface AcquireAnswer {
  acquisition?: {
    status?: string | null;
    queue_id?: number | string | null;
    document_id?: number | null;
  } | null;
}

export type AcquisitionMode = "order" | "download";

/** The one acquisition the case page follows at a time. */
export interface AcquisitionNotice {
  status: "working" | "complete" | "error";
  mode: AcquisitionMode;
  title: string;
  /** Absent for a failed request: such a notice is not changed by later docket reads. */
  entryId?: number;
  queueId?: number | string | null;
  documentId?: number | null;
  message?: string | null;
}

export interface ReconcileCandidate {
  docket_entry_id: number;
  document_id: number;
  document_filename?: string | null;
  document_type?: string | null;
  document_date?: string | null;
  candidate_key?: string | null;
  docket_number?: number | string | null;
  source_case_number?: string | null;
  docket_filed_date?: string | null;
  docket_title?: string | null;
  unicourt_document_id?: string | number | null;
  tier?: string | null;
  signals?: string[] | null;
}

export interface ReconcileResponse {
  candidates?: ReconcileCandidate[] | null;
}

export interface LinkAnswer {
  docket_entry_id?: number | null;
}
