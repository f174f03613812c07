import { useMutation } from "@tanstack/react-query";
import { apiUrl } from "@/core/settings";
import { readAnswer } from "./messages";

/**
 * The post body, members in their fixed order: `body`, `reply_to_message_id` (always present),
 * `client_key` (when given), `document_references` (when non-empty).
 */
export function messagePostBody(
  body: string,
  replyToMessageId: number | string | null = null,
  clientKey?: string,
  documentReferences?: readonly number[],
): Record<string, unknown> {
  const payload: Record<string, unknown> = { body, reply_to_message_id: replyToMessageId };
  if (clientKey !== undefined && clientKey !== null) payload.client_key = clientKey;
  if (documentReferences && documentReferences.length > 0) {
    payload.document_references = [...documentReferences];
  }
  return payload;
}

/** POST /api/cases/{id}/messages. */
export async function postCaseMessage(
  caseId: number | string,
  body: string,
  replyToMessageId: number | string | null = null,
  clientKey?: string,
  documentReferences?: readonly number[],
): Promise<unknown> {
  const response = await fetch(apiUrl(`/api/cases/${caseId}/messages`), {
    method: "POST",
    credentials: "include",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(messagePostBody(body, replyToMessageId, clientKey, documentReferences)),
  });
  return readAnswer(response, "Post message");
}

export interface NewCaseMessage {
  caseId: number;
  body: string;
  clientKey?: string;
  documentReferences?: readonly number[];
}

/** Posts a message to a case's thread; the thread's own view reads it again. */
export function usePostCaseMessage() {
  return useMutation({
    mutationFn: ({ caseId, body, clientKey, documentReferences }: NewCaseMessage) =>
      postCaseMessage(caseId, body, null, clientKey, documentReferences),
  });
}
