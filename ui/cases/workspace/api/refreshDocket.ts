import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";
import { refreshAfterAnswer } from "../utils/docket/poll";
import type { DocketResponse, RefreshAnswer } from "../utils/docket/types";

/** POST /api/cases/{id}/docket/refresh: starts a durable metadata sync. */
export async function refreshCaseDocket(caseId: number | string): Promise<RefreshAnswer> {
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(apiUrl(`/api/cases/${caseId}/docket/refresh`), {
      method: "POST",
    });
    status = response.status;
    return (await readJsonOrThrow<RefreshAnswer>(response, "Case docket refresh")) ?? {};
  } finally {
    recordRequestPerf("case.docket.refresh", start, status, { case_id: caseId }, { always: true });
  }
}

/**
 * Asks for a metadata refresh; the shown docket takes the accepted refresh at once and settles
 * once the docket has been read again.
 */
export function useRefreshDocket(caseId: number | string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: () => refreshCaseDocket(caseId),
    onSuccess: async (answer) => {
      const key = queryKeys.caseDocket(caseId);
      client.setQueryData<DocketResponse>(key, (docket) =>
        docket ? { ...docket, refresh: refreshAfterAnswer(docket.refresh, answer) } : docket,
      );
      await client.invalidateQueries({ queryKey: key });
    },
  });
}
