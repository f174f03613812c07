import { queryOptions, useQuery } from "@tanstack/react-query";
import { listFromBody, readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import type { AccessUser } from "../utils/counsel";

/**
 * GET /api/cases/{id}/assignable-users: the people the caller may assign to this case, by the
 * service's one rule (active colleagues who may work the case, never finance users).
 */
export async function fetchAssignableUsers(caseId: number | string): Promise<AccessUser[]> {
  const response = await fetch(
    apiUrl(`/api/cases/${encodeURIComponent(String(caseId))}/assignable-users`),
  );
  return listFromBody<AccessUser>(await readJsonOrThrow(response, "Users"), "users");
}

/** The active users offered for assignment; a failed read offers no one. */
export function assignableUsersQuery(caseId: number | string) {
  return queryOptions({
    queryKey: queryKeys.assignableUsers(caseId),
    queryFn: () => fetchAssignableUsers(caseId).catch((): AccessUser[] => []),
    select: (users: AccessUser[]) => users.filter((u) => u.is_active === true),
  });
}

/** The assignable users, read only while `enabled` (for someone who may assign). */
export function useAssignableUsers(caseId: number | string, enabled: boolean) {
  return useQuery({ ...assignableUsersQuery(caseId), enabled });
}
