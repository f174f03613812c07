import { queryOptions, useQuery } from "@tanstack/react-query";
import { listFromBody, readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import type { ReportTemplate } from "../types";

/** GET /api/reports: the report templates, in catalogue order. */
export async function listReports(): Promise<ReportTemplate[]> {
  const response = await fetch(apiUrl("/api/reports"), { credentials: "include" });
  const body = await readJsonOrThrow<unknown>(response, "List reports");
  return listFromBody<ReportTemplate>(body, "templates");
}

/** The catalogue, read at each opening of the page and dropped when it closes. */
export function reportsQuery() {
  return queryOptions({
    queryKey: queryKeys.reports(),
    queryFn: listReports,
    staleTime: 0,
    gcTime: 0,
    refetchOnMount: "always",
  });
}

export function useReports() {
  return useQuery(reportsQuery());
}
