import { queryOptions, useQuery } from "@tanstack/react-query";
import { ApiError } from "@/core/api/ApiError";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";
import type { Coverage } from "../utils/coverage";

/** GET /api/cases/{id}/coverages, timed as "case.coverages"; the body is not read on failure. */
export async function fetchCoverages(caseId: number | string): Promise<unknown> {
  const start = nowMs();
  let status: number | "error" = "error";
  let count = 0;
  try {
    const response = await fetch(apiUrl(`/api/cases/${caseId}/coverages`));
    status = response.status;
    if (!response.ok) throw new ApiError(`Coverages error: ${response.status}`, response.status);
    const body: unknown = await response.json();
    count = Array.isArray(body) ? body.length : 0;
    return body;
  } finally {
    recordRequestPerf(
      "case.coverages",
      start,
      status,
      { case_id: caseId, count },
      { thresholdMs: 700 },
    );
  }
}

export function coveragesQuery(caseId: number | string | null | undefined) {
  const key = caseId ?? "";
  return queryOptions({
    queryKey: queryKeys.coverages(key),
    queryFn: () => fetchCoverages(key),
    enabled: key !== "",
    staleTime: 60_000,
    select: (body: unknown): Coverage[] => (Array.isArray(body) ? (body as Coverage[]) : []),
  });
}

export function useCoverages(caseId: number | string | null | undefined) {
  return useQuery(coveragesQuery(caseId));
}
