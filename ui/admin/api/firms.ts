import { queryOptions, useQuery } from "@tanstack/react-query";
import { listFromBody, readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";

export interface Firm {
  id: number;
  name?: string | null;
  member_count?: number | null;
  case_count?: number | null;
  is_active?: boolean | null;
}

/** GET /api/access/firms. */
export async function listFirms(): Promise<Firm[]> {
  const response = await fetch(apiUrl("/api/access/firms"));
  return listFromBody<Firm>(await readJsonOrThrow(response, "Firms"), "firms");
}

export function firmsQuery(enabled = true) {
  return queryOptions({ queryKey: queryKeys.firms(), queryFn: listFirms, enabled });
}

export const useFirms = (enabled = true) => useQuery(firmsQuery(enabled));
