import { useMutation, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { readAnswer } from "./messages";

/** POST /api/cases/{id}/messages/read, without a body. */
export async function markCaseThreadRead(caseId: number | string): Promise<unknown> {
  const response = await fetch(apiUrl(`/api/cases/${caseId}/messages/read`), {
    method: "POST",
    credentials: "include",
  });
  return readAnswer(response, "Mark read");
}

/** Marks a case's thread read; the unread counts are read again. */
export function useMarkCaseThreadRead() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (caseId: number) => markCaseThreadRead(caseId),
    onSuccess: () => {
      void client.invalidateQueries({ queryKey: queryKeys.messagesUnread() });
    },
  });
}
