import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readOptionalJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";

/** POST /api/cases/{id}/assignments. */
export async function addAssignment(
  caseId: number | string,
  userId: string | number,
  role: string,
): Promise<unknown> {
  const response = await fetch(apiUrl(`/api/cases/${caseId}/assignments`), {
    method: "POST",
    credentials: "include",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ user_id: userId, role }),
  });
  return readOptionalJsonOrThrow(response, "Assignment save");
}

/** Assigns a user to the case; settles once the case's assignments have been read again. */
export function useAddAssignment(caseId: number | string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ userId, role }: { userId: string | number; role: string }) =>
      addAssignment(caseId, userId, role),
    onSuccess: () => client.invalidateQueries({ queryKey: queryKeys.assignments(caseId) }),
  });
}
