import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import { getJson, recordOf, sendJson } from "./http";

/** Whose cases a grant list holds: a firm's assignments or one user's direct grants. */
export type GrantOwner = "firm" | "user";

export interface GrantSaveResult {
  added?: number;
  removed?: number;
}

const LABELS = {
  firm: { path: "firms", read: "Firm cases", save: "Assignment save" },
  user: { path: "users", read: "User cases", save: "User access save" },
} as const;

const keyOf = (owner: GrantOwner, id: number | string) =>
  owner === "firm" ? queryKeys.firmCases(id) : queryKeys.userCases(id);

/** The owner's granted case identifiers (`case_ids`; anything else is none). */
export async function fetchGrantedCases(owner: GrantOwner, id: number | string): Promise<number[]> {
  const { path, read } = LABELS[owner];
  const body = recordOf(await getJson(`/api/access/${path}/${id}/cases`, read));
  return Array.isArray(body.case_ids)
    ? body.case_ids.filter((v): v is number => typeof v === "number")
    : [];
}

/** Replaces the owner's whole grant list with `caseIds`. */
export async function saveGrantedCases(
  owner: GrantOwner,
  id: number | string,
  caseIds: readonly number[],
): Promise<GrantSaveResult> {
  const { path, save } = LABELS[owner];
  return recordOf(
    await sendJson("PUT", `/api/access/${path}/${id}/cases`, save, { case_ids: caseIds }),
  ) as GrantSaveResult;
}

export const fetchFirmCases = (firm: { id: number | string }) => fetchGrantedCases("firm", firm.id);
export const saveFirmCases = (firm: { id: number | string }, ids: readonly number[]) =>
  saveGrantedCases("firm", firm.id, ids);
export const fetchUserCases = (user: { id: number | string }) => fetchGrantedCases("user", user.id);
export const saveUserCases = (user: { id: number | string }, ids: readonly number[]) =>
  saveGrantedCases("user", user.id, ids);

export function grantedCasesQuery(owner: GrantOwner, id: number | string | null) {
  return queryOptions({
    queryKey: keyOf(owner, id ?? 0),
    queryFn: () => fetchGrantedCases(owner, id ?? 0),
    enabled: id !== null,
  });
}

export const useGrantedCases = (owner: GrantOwner, id: number | string | null) =>
  useQuery(grantedCasesQuery(owner, id));

/** A grant change moves cases in and out of people's portfolios and the firms' counts. */
export function useSaveGrantedCases(owner: GrantOwner) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ id, caseIds }: { id: number | string; caseIds: readonly number[] }) =>
      saveGrantedCases(owner, id, caseIds),
    onSuccess: (_result, { id }) => {
      void client.invalidateQueries({ queryKey: keyOf(owner, id) });
      void client.invalidateQueries({ queryKey: queryKeys.firms() });
      void client.invalidateQueries({ queryKey: queryKeys.cases() });
    },
  });
}
