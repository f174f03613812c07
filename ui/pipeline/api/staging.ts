import { queryOptions, useQuery } from "@tanstack/react-query";
import { ApiError } from "@/core/api/ApiError";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";

/** One file held for a person's decision before it is filed to a case. */
export interface StagedIntake {
  intake_id: number;
  filename?: string | null;
  staging_status?: string | null;
  confidence?: number | null;
  created_at?: string | null;
}

/** The held files; anything but a list is empty. */
export async function fetchStaging(): Promise<StagedIntake[]> {
  const response = await fetch(apiUrl("/api/pipeline/staging"));
  if (!response.ok) throw new ApiError(`Staging error: ${response.status}`, response.status);
  const body: unknown = await response.json();
  return Array.isArray(body) ? (body as StagedIntake[]) : [];
}

export function stagingQuery() {
  return queryOptions({
    queryKey: queryKeys.pipelineStaging(),
    queryFn: fetchStaging,
    refetchInterval: 10_000,
    staleTime: 5_000,
  });
}

/** The number of held files nobody has decided yet; skipped (0) while `enabled` is false. */
export function usePendingStagedCount(enabled: boolean): number {
  const query = useQuery({
    ...stagingQuery(),
    enabled,
    select: (rows) => rows.filter((r) => r.staging_status === "pending").length,
  });
  return query.data ?? 0;
}
