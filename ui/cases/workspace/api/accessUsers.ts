import { queryOptions, useQuery } from "@tanstack/react-query";
import { listFromBody, readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import type { AccessUser } from "../utils/counsel";

/** GET /api/access/users: the firm's user list, as offered for assignment. */
export async function fetchAccessUsers(): Promise<AccessUser[]> {
  const response = await fetch(apiUrl("/api/access/users"));
  return listFromBody<AccessUser>(await readJsonOrThrow(response, "Users"), "users");
}

/** The firm's active users; a failed read offers no one. */
export function activeUsersQuery() {
  return queryOptions({
    queryKey: queryKeys.accessUsers(),
    queryFn: () => fetchAccessUsers().catch((): AccessUser[] => []),
    select: (users: AccessUser[]) => users.filter((u) => u.is_active === true),
  });
}

/** The active users, read only while `enabled` (e.g. for someone who may assign). */
export function useActiveUsers(enabled: boolean) {
  return useQuery({ ...activeUsersQuery(), enabled });
}
