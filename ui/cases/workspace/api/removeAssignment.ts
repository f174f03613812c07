import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readOptionalJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";

/** DELETE /api/cases/{id}/assignments/{user_id}. */
export async function removeAssignment(
  caseId: number | string,
  userId: string | number,
): Promise<unknown> {
  const response = await fetch(
    apiUrl(`/api/cases/${caseId}/assignments/${encodeURIComponent(String(userId))}`),
    { method: "DELETE", credentials: "include" },
  );
  return readOptionalJsonOrThrow(response, "Assignment removal");
}

/** Removes a user from the case; settles once the case's assignments have been read again. */
export function useRemoveAssignment(caseId: number | string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (userId: string | number) => removeAssignment(caseId, userId),
    onSuccess: () => client.invalidateQueries({ queryKey: queryKeys.assignments(caseId) }),
  });
}
