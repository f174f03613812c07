import { queryOptions } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { bindAnalysis, type LaborLawAnalysis } from "../utils/laborLaw";

/** GET /api/cases/{id}/labor-law-analysis: the record, null when none exists, refused unbound. */
export async function fetchLaborLawAnalysis(
  caseId: number,
  signal?: AbortSignal,
): Promise<LaborLawAnalysis | null> {
  const response = await fetch(apiUrl(`/api/cases/${caseId}/labor-law-analysis`), { signal });
  if (response.status === 204) return null;
  if (!response.ok) return readJsonOrThrow(response, "Labor Law analysis API");
  const text = await response.text();
  return bindAnalysis(text.trim() === "" ? null : JSON.parse(text), caseId);
}

export function laborLawAnalysisQuery(caseId: number | null) {
  return queryOptions({
    queryKey: queryKeys.laborLawAnalysis(caseId ?? ""),
    queryFn: ({ signal }) => fetchLaborLawAnalysis(caseId as number, signal),
    enabled: caseId !== null,
    retry: false,
    refetchOnWindowFocus: false,
  });
}
