import { onlineManager, queryOptions, useQuery } from "@tanstack/react-query";
import { readOptionalJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import type { Assignment } from "../utils/counsel";

/** GET /api/cases/{id}/assignments. */
export async function listAssignments(caseId: number | string): Promise<Assignment[]> {
  const response = await fetch(apiUrl(`/api/cases/${caseId}/assignments`), {
    credentials: "include",
  });
  const body = await readOptionalJsonOrThrow<unknown>(response, "Assignments");
  return Array.isArray(body) ? (body as Assignment[]) : [];
}

/**
 * The case's assignments; a failed read shows as no one assigned. A read that fails because the
 * device went offline stays a failure, so the query waits for the connection instead of claiming
 * an empty list.
 */
export function assignmentsQuery(caseId: number | string) {
  return queryOptions({
    queryKey: queryKeys.assignments(caseId),
    queryFn: () =>
      listAssignments(caseId).catch((error: unknown): Assignment[] => {
        if (!onlineManager.isOnline()) throw error;
        return [];
      }),
  });
}

export function useAssignments(caseId: number | string) {
  return useQuery(assignmentsQuery(caseId));
}
