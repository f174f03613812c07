import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { listFromBody } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { getJson, sendJson } from "./http";

export interface Firm {
  id: number;
  name?: string | null;
  member_count?: number | null;
  case_count?: number | null;
  is_active?: boolean | null;
}

/** GET /api/access/firms. */
export async function listFirms(): Promise<Firm[]> {
  return listFromBody<Firm>(await getJson("/api/access/firms", "Firms"), "firms");
}

/** POST /api/access/firms; a name already taken answers 409. */
export async function createFirm(name: string): Promise<Firm> {
  return sendJson<Firm>("POST", "/api/access/firms", "Create firm", { name });
}

export function firmsQuery(enabled = true) {
  return queryOptions({ queryKey: queryKeys.firms(), queryFn: listFirms, enabled });
}

export const useFirms = (enabled = true) => useQuery(firmsQuery(enabled));

export function useCreateFirm() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: createFirm,
    onSuccess: () => client.invalidateQueries({ queryKey: queryKeys.firms() }),
  });
}
