import { queryOptions, useQuery } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import type { NewSinceBriefing } from "../utils/caseRecord";

/** GET /api/cases/{id}/new-since-briefing. */
export async function fetchNewSinceBriefing(caseId: number | string): Promise<NewSinceBriefing> {
  const response = await fetch(apiUrl(`/api/cases/${caseId}/new-since-briefing`));
  return readJsonOrThrow<NewSinceBriefing>(response, "New-since-briefing");
}

/** Read once per case id; idle without an id. A failure is not retried (the page shows none). */
export function newSinceBriefingQuery(caseId: number | string) {
  return queryOptions({
    queryKey: queryKeys.newSinceBriefing(caseId),
    queryFn: () => fetchNewSinceBriefing(caseId),
    enabled: caseId !== "",
    retry: false,
    refetchOnWindowFocus: false,
  });
}

/** The case's new-since-briefing record, or null while loading, without an id, or after a failure. */
export function useNewSinceBriefing(caseId: number | string): NewSinceBriefing | null {
  return useQuery(newSinceBriefingQuery(caseId)).data ?? null;
}
