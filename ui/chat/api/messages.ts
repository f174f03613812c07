import { readJsonOrThrow } from "@/core/api/readJson";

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
export async function readAnswer<T>(response: Response, label: string): Promise<T> {
  if (!response.ok) return readJsonOrThrow<T>(response, label);
  const text = await response.text();
  return (text.trim() === "" ? null : JSON.parse(text)) as T;
}
