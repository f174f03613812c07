import { queryOptions, useQuery } from "@tanstack/react-query";
import { ApiError } from "@/core/api/ApiError";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";
import type { StoredConversation } from "./types";

/**
 * GET /api/chat/conversations/{id}: a stored conversation. Any failure status fails with
 * "Conversation not found: <status>". Timed as "chat.conversation".
 */
export async function fetchConversation(conversationId: string): Promise<StoredConversation> {
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(
      apiUrl(`/api/chat/conversations/${encodeURIComponent(conversationId)}`),
    );
    status = response.status;
    if (!response.ok) {
      throw new ApiError(`Conversation not found: ${response.status}`, response.status);
    }
    return (await response.json()) as StoredConversation;
  } finally {
    recordRequestPerf("chat.conversation", start, status, { conversation_id: conversationId });
  }
}

/**
 * A stored conversation, read fresh for each opening (nothing is kept once no view shows it);
 * a failure is final.
 */
export function conversationQuery(conversationId: string) {
  return queryOptions({
    queryKey: queryKeys.conversation(conversationId),
    queryFn: () => fetchConversation(conversationId),
    gcTime: 0,
    retry: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
  });
}

export function useConversation(conversationId: string, enabled: boolean) {
  return useQuery({
    ...conversationQuery(conversationId),
    enabled: enabled && conversationId !== "",
  });
}
