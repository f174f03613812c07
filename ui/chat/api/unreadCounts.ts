import { queryOptions, useQuery } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { readAnswer, type UnreadCounts } from "./messages";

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

export function useUnreadCounts() {
  return useQuery(unreadCountsQuery());
}
