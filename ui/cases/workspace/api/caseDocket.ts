import { queryOptions, useQuery } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";
import type { DocketResponse } from "../utils/docket/types";

const SLOW_MS = 700;

function rowCount(body: unknown): number {
  if (Array.isArray(body)) return body.length;
  const entries = (body as DocketResponse | null)?.entries;
  return Array.isArray(entries) ? entries.length : 0;
}

/**
 * GET /api/cases/{id}/docket. Fails with the body's `detail`, else "Case docket API error:
 * <status>". Timed as "case.docket" (slow reads and every failure).
 */
export async function fetchCaseDocket(caseId: number | string): Promise<DocketResponse> {
  const start = nowMs();
  let status: number | "error" = "error";
  let rows = 0;
  try {
    const response = await fetch(apiUrl(`/api/cases/${caseId}/docket`));
    status = response.status;
    const body = await readJsonOrThrow<DocketResponse>(response, "Case docket API");
    rows = rowCount(body);
    return body;
  } finally {
    recordRequestPerf(
      "case.docket",
      start,
      status,
      { case_id: caseId, row_count: rows },
      { thresholdMs: SLOW_MS },
    );
  }
}

/**
 * The docket of the open case. Its follow-up reads come from the docket poll and the page's
 * visibility, so focus does not read it again; it is dropped as soon as no case page shows it,
 * so a case opened again starts from a fresh read.
 */
export function caseDocketQuery(caseId: number | string) {
  return queryOptions({
    queryKey: queryKeys.caseDocket(caseId),
    queryFn: () => fetchCaseDocket(caseId),
    enabled: caseId !== "",
    gcTime: 0,
    refetchOnWindowFocus: false,
  });
}

export function useCaseDocket(caseId: number | string) {
  return useQuery(caseDocketQuery(caseId));
}
