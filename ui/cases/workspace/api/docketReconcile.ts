import { queryOptions, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { RECONCILE_FRESH_MS, freshCandidateCount } from "../utils/docket/reconcile";
import type { ReconcileCandidate, ReconcileResponse } from "../utils/docket/types";

/** GET /api/cases/{id}/docket/reconcile. */
export async function fetchDocketReconcile(caseId: number | string): Promise<ReconcileResponse> {
  const response = await fetch(apiUrl(`/api/cases/${caseId}/docket/reconcile`));
  return readJsonOrThrow<ReconcileResponse>(response, "Docket reconcile");
}

/** The last reconcile answer of a case, fresh for 60 seconds and kept as long. */
export function docketReconcileQuery(caseId: number | string) {
  return queryOptions({
    queryKey: queryKeys.docketReconcile(caseId),
    queryFn: () => fetchDocketReconcile(caseId),
    staleTime: RECONCILE_FRESH_MS,
    gcTime: RECONCILE_FRESH_MS,
    retry: false,
  });
}

/** Candidates from a fresh cached answer, else from the service; `force` always asks it. */
export async function readReconcile(
  client: QueryClient,
  caseId: number | string,
  force = false,
): Promise<ReconcileCandidate[]> {
  const options = docketReconcileQuery(caseId);
  const body = await client.fetchQuery(force ? { ...options, staleTime: 0 } : options);
  return Array.isArray(body?.candidates) ? body.candidates : [];
}

/** The panel's read, on demand rather than on mount: the panel loads when asked to. */
export function useReconcileReader(caseId: number | string) {
  const client = useQueryClient();
  return useCallback((force?: boolean) => readReconcile(client, caseId, force), [client, caseId]);
}

/** The candidate count of a fresh cached answer for the case, else null. */
export function cachedCandidateCount(
  client: QueryClient,
  caseId: number | string,
  now = Date.now(),
): number | null {
  const key = queryKeys.docketReconcile(caseId);
  const state = client.getQueryState<ReconcileResponse>(key);
  if (!state) return null;
  return freshCandidateCount({ data: state.data, updatedAt: state.dataUpdatedAt }, now);
}
