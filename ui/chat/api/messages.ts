import { queryOptions } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";

export interface MessageAuthor {
  name?: string | null;
  email?: string | null;
  color?: string | null;
}

export type AttachmentStatus =
  | "processed"
  | "duplicate"
  | "rejected"
  | "failed"
  | "referenced"
  | "superseded"
  | "removed"
  | "unverified";

export interface MessageAttachment {
  filename?: string | null;
  status?: AttachmentStatus | string | null;
  error?: string | null;
}

export interface ThreadMessage {
  kind: "message";
  id: number | string;
  /** Not yet read by the signed-in user. */
  unread?: boolean;
  author?: MessageAuthor | null;
  at?: string | null;
  body?: string | null;
  attachments?: MessageAttachment[] | null;
  /** "email" for a reply that arrived by e-mail. */
  source?: string | null;
}

export interface ThreadActivityEvent {
  kind: string;
  event_type?: string | null;
  ref_id?: number | string | null;
  label?: string | null;
  at?: string | null;
}

export type ThreadEntry = ThreadMessage | ThreadActivityEvent;

/** A case's thread, oldest entry first. Callers check `case_id` against the case they asked for. */
export interface CaseThread {
  case_id: number;
  entries: ThreadEntry[];
}

/** Unread messages per case id for the signed-in user; a case without any may be absent. */
export interface UnreadCounts {
  counts: Record<string, number>;
}

export function isThreadMessage(entry: ThreadEntry): entry is ThreadMessage {
  return entry.kind === "message";
}

/**
 * The decoded body of a 2xx answer (null when it is empty), else an `ApiError` with the body's
 * `detail` or "<label> error: <status>".
 */
async function readAnswer<T>(response: Response, label: string): Promise<T> {
  if (!response.ok) return readJsonOrThrow<T>(response, label);
  const text = await response.text();
  return (text.trim() === "" ? null : JSON.parse(text)) as T;
}

/** GET /api/cases/{id}/messages?limit=<limit>. */
export async function fetchCaseThread(caseId: number | string, limit = 200): Promise<CaseThread> {
  const response = await fetch(
    apiUrl(`/api/cases/${caseId}/messages?limit=${encodeURIComponent(limit)}`),
    { credentials: "include" },
  );
  return readAnswer<CaseThread>(response, "Thread");
}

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

/** POST /api/cases/{id}/messages/read, without a body. */
export async function markCaseThreadRead(caseId: number | string): Promise<unknown> {
  const response = await fetch(apiUrl(`/api/cases/${caseId}/messages/read`), {
    method: "POST",
    credentials: "include",
  });
  return readAnswer(response, "Mark read");
}

/** GET /api/messages/unread. */
export async function fetchUnreadCounts(): Promise<UnreadCounts> {
  const response = await fetch(apiUrl("/api/messages/unread"), { credentials: "include" });
  return readAnswer<UnreadCounts>(response, "Unread counts");
}

/** A case's unread count: its entry in `counts`, 0 when absent or not a positive number. */
export function unreadCountOf(counts: UnreadCounts | null | undefined, caseId: number): number {
  const value = counts?.counts?.[String(caseId)];
  return typeof value === "number" && value > 0 ? Math.floor(value) : 0;
}

/** The cached unread counts: fresh for a minute, a failure is not retried nor refetched on focus. */
export function unreadCountsQuery() {
  return queryOptions({
    queryKey: queryKeys.messagesUnread(),
    queryFn: fetchUnreadCounts,
    staleTime: 60_000,
    retry: false,
    refetchOnWindowFocus: false,
  });
}
