import { ApiError } from "@/core/api/ApiError";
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
