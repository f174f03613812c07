import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { retryDocument } from "./retryDocument";
import { timedCall as timed } from "./timedCall";

export interface CaseIntegrity {
  received: number;
  processed?: number;
  processing?: number;
  failed?: number;
  unaccounted?: number;
  junk?: number;
  dismissed?: number;
  skipped?: number;
  last_activity?: string | null;
}

export interface IntegrityBreakdown {
  non_text?: { total?: number; photographs?: number; media?: number };
  no_text_found?: number;
  blank?: number;
  no_text_recoverable?: number;
  file_ingestion?: {
    text_extracted?: number;
    failed?: number;
    processing?: number;
    unaccounted?: number;
  };
  intelligence?: { failed?: number };
  recovery?: { retryable?: number };
}

export interface FailureEntry {
  document_id: number;
  filename?: string | null;
  reason?: string | null;
  detail?: string | null;
  kind?: string | null;
  retry_count?: number;
  retry_limit?: number;
  retryable?: boolean;
}

export interface CaseFailures {
  failures: FailureEntry[];
  skips: FailureEntry[];
  junk: FailureEntry[];
  dismissed: FailureEntry[];
}

export interface RecoveryPreview {
  totals?: {
    empty_ocr_candidates?: number;
    failures?: number;
    needs_decision?: number;
    cases?: number;
  };
  cases?: { case_id: number; case_caption?: string | null; needs_decision?: number }[];
}

const post = (path: string, body?: unknown) =>
  fetch(apiUrl(path), {
    method: "POST",
    ...(body === undefined
      ? {}
      : { headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) }),
  });

const isNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const listOf = (v: unknown): FailureEntry[] => (Array.isArray(v) ? (v as FailureEntry[]) : []);

/** The case's ingestion counts; a record whose `received` is not a number counts as none. */
export async function fetchCaseIntegrity(caseId: number): Promise<CaseIntegrity | null> {
  const body = await timed<Record<string, unknown>>(
    "pipeline.case_integrity",
    { case_id: caseId },
    false,
    () => fetch(apiUrl(`/api/pipeline/case/${caseId}/integrity`)),
    "Integrity",
  );
  return body && isNumber(body.received) ? (body as unknown as CaseIntegrity) : null;
}

/** The breakdown of those counts; none on any failure. */
export async function fetchIntegrityBreakdown(caseId: number): Promise<IntegrityBreakdown | null> {
  try {
    const response = await fetch(apiUrl(`/api/pipeline/case/${caseId}/integrity/breakdown`));
    if (!response.ok) return null;
    const body: unknown = await response.json();
    return body && typeof body === "object" ? (body as IntegrityBreakdown) : null;
  } catch {
    return null;
  }
}

export async function fetchCaseFailures(caseId: number): Promise<CaseFailures> {
  const body = await timed<Record<string, unknown>>(
    "pipeline.case_failures",
    { case_id: caseId },
    false,
    () => fetch(apiUrl(`/api/pipeline/case/${caseId}/failures`)),
    "Failures",
  );
  return {
    failures: listOf(body?.failures),
    skips: listOf(body?.skips),
    junk: listOf(body?.junk),
    dismissed: listOf(body?.dismissed),
  };
}

export function retryCaseFailures(
  caseId: number,
): Promise<{ queued?: number; already_running?: boolean }> {
  return timed(
    "pipeline.retry_all_failed",
    { case_id: caseId },
    true,
    () => post(`/api/pipeline/case/${caseId}/retry-failed`),
    "Retry-all",
  );
}

export function dismissDocument(documentId: number): Promise<unknown> {
  return timed(
    "pipeline.dismiss_document",
    { document_id: documentId },
    true,
    () => post(`/api/pipeline/queue/${documentId}/dismiss`),
    "Dismiss",
  );
}

export function previewPortfolioRecovery(): Promise<RecoveryPreview> {
  return timed(
    null,
    {},
    false,
    () => fetch(apiUrl("/api/pipeline/portfolio/retry-preview")),
    "Recovery preview",
  );
}

export function startPortfolioRecovery({ includeEmptyOcr = true } = {}): Promise<{
  cases?: number;
  already_running?: boolean;
}> {
  return timed(
    "pipeline.portfolio_recovery",
    {},
    true,
    () => post("/api/pipeline/portfolio/retry-failed", { include_empty_ocr: includeEmptyOcr }),
    "Recovery start",
  );
}

/** The integrity record with its breakdown, read together. */
export function caseIntegrityQuery(caseId: number, refetchInterval: number | false = false) {
  return queryOptions({
    queryKey: queryKeys.caseIntegrity(caseId),
    queryFn: async () => {
      const [integrity, breakdown] = await Promise.all([
        fetchCaseIntegrity(caseId),
        fetchIntegrityBreakdown(caseId),
      ]);
      return { integrity, breakdown };
    },
    refetchInterval,
    retry: false,
  });
}

export function useCaseIntegrity(caseId: number, refetchInterval: number | false) {
  return useQuery(caseIntegrityQuery(caseId, refetchInterval));
}

export function useCaseFailures(caseId: number, enabled: boolean) {
  return useQuery({
    queryKey: queryKeys.caseFailures(caseId),
    queryFn: () => fetchCaseFailures(caseId),
    enabled,
    retry: false,
  });
}

export function useRecoveryPreview() {
  return useQuery({
    queryKey: queryKeys.recoveryPreview(),
    queryFn: previewPortfolioRecovery,
    retry: false,
  });
}

/** After a recovery action the case's counts, failures, documents and the queue are read again. */
function useRecoveryInvalidation() {
  const client = useQueryClient();
  return (caseId: number | null) => {
    if (caseId !== null) {
      void client.invalidateQueries({ queryKey: queryKeys.caseIntegrity(caseId) });
      void client.invalidateQueries({ queryKey: queryKeys.caseFailures(caseId) });
      void client.invalidateQueries({ queryKey: queryKeys.case(caseId) });
    }
    void client.invalidateQueries({ queryKey: queryKeys.pipelineQueue() });
    void client.invalidateQueries({ queryKey: queryKeys.pipelineStats() });
  };
}

/** Retry (or, for junk, Keep) of one document of a case. */
export function useRetryCaseDocument(caseId: number) {
  const invalidate = useRecoveryInvalidation();
  return useMutation({
    mutationFn: (documentId: number) => retryDocument(documentId),
    onSettled: () => invalidate(caseId),
  });
}

export function useRetryCaseFailures(caseId: number) {
  const invalidate = useRecoveryInvalidation();
  return useMutation({
    mutationFn: () => retryCaseFailures(caseId),
    onSettled: () => invalidate(caseId),
  });
}

export function useDismissDocument(caseId: number) {
  const invalidate = useRecoveryInvalidation();
  return useMutation({
    mutationFn: (documentId: number) => dismissDocument(documentId),
    onSettled: () => invalidate(caseId),
  });
}

export function useStartPortfolioRecovery() {
  const client = useQueryClient();
  const invalidate = useRecoveryInvalidation();
  return useMutation({
    mutationFn: () => startPortfolioRecovery({ includeEmptyOcr: true }),
    onSettled: () => {
      void client.invalidateQueries({ queryKey: queryKeys.recoveryPreview() });
      invalidate(null);
    },
  });
}
