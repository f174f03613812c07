/** One element of the case list (GET /api/cases). Every field but `id` may be missing. */
export interface CaseListRecord {
  id: number;
  case_caption?: string | null;
  claimant_name?: string | null;
  nyscef_index_number?: string | null;
  court?: string | null;
  county?: string | null;
  /** The defendant. */
  operating_entity?: string | null;
  /** Date of loss, "YYYY-MM-DD", a local calendar date. */
  accident_date?: string | null;
  doc_count?: number | null;
  /** Marks a hot case; absent when nobody has decided. */
  is_priority?: boolean | null;
  docket_entry_count?: number | null;
  last_docket_count?: number | null;
  defense_firm?: string | null;
}
