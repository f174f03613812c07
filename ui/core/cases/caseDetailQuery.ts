import { queryOptions, useQuery } from "@tanstack/react-query";
import { ApiError } from "../api/ApiError";
import { queryKeys } from "../queryKeys";
import { apiUrl } from "../settings";
import { nowMs, recordRequestPerf } from "../telemetry/perf";

/** A case's claim block as the detail record nests it. */
export interface CaseClaim {
  claimant_name?: string | null;
  plaintiff_employer?: string | null;
  employer?: string | null;
}

export interface CaseDocumentIntelligence {
  count?: number | null;
  last_analyzed_at?: string | null;
  updated_at?: string | null;
}

export interface CaseBriefing {
  briefing_text?: string | null;
  generated_at?: string | null;
  executive_summary?: string | null;
  case_summary?: string | null;
  /** The records of the facts its "[Doc #…]" mentions cite (quote and source locator). */
  citations?: unknown;
}

export interface CaseActionItem {
  id?: number | string;
  action_item_id?: number | string;
  action?: string | null;
  deadline?: string | null;
  priority?: string | null;
  status?: string | null;
}

export interface CaseCanonicalTruth {
  received_total?: number | null;
  operational_buckets?: {
    complete?: number;
    active?: number;
    attention_required?: number;
    pending_runnable?: number;
    accepted_terminal?: number;
  } | null;
}

export interface CaseCounsel {
  role?: string | null;
  counsel_firm_name?: string | null;
}

export interface TreatingProvider {
  name?: string | null;
  provider_name?: string | null;
  specialty?: string | null;
  rico_flagged?: boolean | null;
  flagged?: boolean | null;
  risk_flag?: boolean | null;
}

/**
 * The case detail record (GET /api/cases/{id}). Every field but `id` may be missing; notes and
 * documents keep the shapes their own surfaces define.
 */
export interface CaseDetail {
  id: number;
  case_caption?: string | null;
  claim?: CaseClaim | null;
  nyscef_index_number?: string | null;
  court?: string | null;
  county?: string | null;
  plaintiff_employer?: string | null;
  employer?: string | null;
  /** Date of loss, "YYYY-MM-DD". */
  accident_date?: string | null;
  case_status?: string | null;
  document_intelligence?: CaseDocumentIntelligence | null;
  case_briefing?: CaseBriefing | null;
  action_items?: CaseActionItem[] | null;
  notes?: Record<string, unknown>[] | null;
  documents?: Record<string, unknown>[] | null;
  canonical_truth?: CaseCanonicalTruth | null;
  current_counsel?: CaseCounsel[] | null;
  defense_firm?: string | null;
  assigned_judge?: string | null;
  case_documents?: unknown;
  treating_providers?: TreatingProvider[] | null;
  treaters?: TreatingProvider[] | null;
}

const SLOW_MS = 500;

/**
 * GET /api/cases/{id}. A non-2xx status fails with "Case API error: <status>" (the body is not
 * read). Every load is timed as "case.detail".
 */
export async function fetchCaseDetail(id: number | string): Promise<CaseDetail> {
  const start = nowMs();
  let status: number | "error" = "error";
  let documentCount: number | null = null;
  try {
    const response = await fetch(apiUrl(`/api/cases/${id}`));
    status = response.status;
    if (!response.ok) throw new ApiError(`Case API error: ${response.status}`, response.status);
    const record = (await response.json()) as CaseDetail;
    documentCount = Array.isArray(record?.documents) ? record.documents.length : 0;
    return record;
  } finally {
    recordRequestPerf(
      "case.detail",
      start,
      status,
      { case_id: id, document_count: documentCount },
      { thresholdMs: SLOW_MS },
    );
  }
}

/** Client errors (400–499) are final; anything else is tried at most twice more. */
export function retryCaseDetail(failureCount: number, error: unknown): boolean {
  const status = error instanceof ApiError ? error.status : undefined;
  if (status !== undefined && status >= 400 && status < 500) return false;
  return failureCount < 2;
}

/** The cached case detail record under `["case", <id>]`; idle while there is no id. */
export function caseDetailQuery(id: number | string | null | undefined) {
  const key = id === null || id === undefined || id === "" ? "" : id;
  return queryOptions({
    queryKey: queryKeys.case(key),
    queryFn: () => fetchCaseDetail(key),
    enabled: key !== "",
    staleTime: 30_000,
    retry: retryCaseDetail,
  });
}

export function useCaseDetail(id: number | string | null | undefined) {
  return useQuery(caseDetailQuery(id));
}
