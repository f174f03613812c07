import { queryOptions, useQuery } from "@tanstack/react-query";
import { ApiError } from "@/core/api/ApiError";
import { listFromBody } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";
import type { CaseListRecord } from "../types";

export interface CaseListOptions {
  search?: string;
  county?: string;
  caseStage?: string;
  /** Default 500. */
  limit?: number;
  /** Default true. */
  enabled?: boolean;
}

export const DEFAULT_CASE_LIMIT = 500;
const SLOW_MS = 500;

/** The key variant of a list: unset filters are left out, so no filters is `{ limit: 500 }`. */
export function caseListKeyParams(options: CaseListOptions = {}): Record<string, unknown> {
  const params: Record<string, unknown> = {};
  if (options.search !== undefined) params.search = options.search;
  if (options.county !== undefined) params.county = options.county;
  if (options.caseStage !== undefined) params.caseStage = options.caseStage;
  params.limit = options.limit ?? DEFAULT_CASE_LIMIT;
  return params;
}

/**
 * GET /api/cases with `limit` and the given filters. A non-2xx status fails with
 * "Cases API error: <status>" without reading the body; a body that is neither a list nor
 * `{ cases: [...] }` gives an empty list. Timed as "cases.list".
 */
export async function fetchCaseList(options: CaseListOptions = {}): Promise<CaseListRecord[]> {
  const limit = options.limit ?? DEFAULT_CASE_LIMIT;
  const query = new URLSearchParams({ limit: String(limit) });
  if (options.search !== undefined) query.set("search", options.search);
  if (options.county !== undefined) query.set("county", options.county);
  if (options.caseStage !== undefined) query.set("case_stage", options.caseStage);
  const start = nowMs();
  let status: number | "error" = "error";
  let count = 0;
  try {
    const response = await fetch(apiUrl(`/api/cases?${query.toString()}`));
    status = response.status;
    if (!response.ok) throw new ApiError(`Cases API error: ${response.status}`, response.status);
    const rows = listFromBody<CaseListRecord>(await response.json(), "cases");
    count = rows.length;
    return rows;
  } finally {
    recordRequestPerf(
      "cases.list",
      start,
      status,
      {
        count,
        limit,
        has_search: Boolean(options.search),
        county: options.county ?? null,
        case_stage: options.caseStage ?? null,
      },
      { thresholdMs: SLOW_MS },
    );
  }
}

/** The shared, cached case list; fresh for 30 seconds. */
export function caseListQuery(options: CaseListOptions = {}) {
  const { enabled = true, ...filters } = options;
  return queryOptions({
    queryKey: queryKeys.caseList(caseListKeyParams(filters)),
    queryFn: () => fetchCaseList(filters),
    staleTime: 30_000,
    enabled,
  });
}

export function useCaseList(options: CaseListOptions = {}) {
  return useQuery(caseListQuery(options));
}
