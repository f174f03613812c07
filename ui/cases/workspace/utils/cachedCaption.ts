import type { QueryClient } from "@tanstack/react-query";
import { captionDisplay } from "@/core/cases/captionDisplay";
import { listFromBody } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";

interface CachedRow {
  id?: unknown;
  case_caption?: string | null;
  claimant_name?: string | null;
}

/** The caption of the case from the first cached case list that holds it; null when none does. */
export function cachedCaption(client: QueryClient, caseId: string): string | null {
  for (const [, data] of client.getQueriesData({ queryKey: queryKeys.cases() })) {
    const row = listFromBody<CachedRow>(data, "cases").find((r) => r && String(r.id) === caseId);
    if (row) return captionDisplay(row.case_caption || row.claimant_name || "");
  }
  return null;
}
