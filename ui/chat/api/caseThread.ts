import { queryOptions, useQuery } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { readAnswer, type CaseThread } from "./messages";

/** GET /api/cases/{id}/messages?limit=<limit>. */
export async function fetchCaseThread(caseId: number | string, limit = 200): Promise<CaseThread> {
  const response = await fetch(
    apiUrl(`/api/cases/${caseId}/messages?limit=${encodeURIComponent(limit)}`),
    { credentials: "include" },
  );
  return readAnswer<CaseThread>(response, "Thread");
}

/**
 * The case's latest `limit` thread entries. A failure shows at once (the asking view offers its
 * own retry), and the thread is not read again on window focus.
 */
export function caseThreadQuery(caseId: number | string, limit = 200) {
  return queryOptions({
    queryKey: queryKeys.caseThread(caseId, limit),
    queryFn: () => fetchCaseThread(caseId, limit),
    retry: false,
    refetchOnWindowFocus: false,
  });
}

export function useCaseThread(caseId: number | string, limit = 200) {
  return useQuery(caseThreadQuery(caseId, limit));
}
