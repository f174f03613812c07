import { onlineManager } from "@tanstack/react-query";
import { useSyncExternalStore } from "react";

/** The one wording for data that cannot be read because the device is offline. */
export const OFFLINE_UNAVAILABLE_TEXT =
  "Not available offline — this will load when you are back online.";

/** What a read tells about itself (a query result has these fields). */
export interface ReadState {
  data: unknown;
  fetchStatus: "fetching" | "paused" | "idle";
}

/**
 * Whether a read has nothing to show because the device is offline: it holds no data and is
 * paused for the connection, or the device is offline. Data already held (saved earlier) is
 * available offline and shown as it is.
 */
export function unavailableOffline(read: ReadState, online: boolean): boolean {
  if (read.data !== undefined) return false;
  return read.fetchStatus === "paused" || !online;
}

const subscribe = (onChange: () => void) => onlineManager.subscribe(onChange);
const isOnline = () => onlineManager.isOnline();

/** Whether the device is online, as the query cache sees it; follows changes. */
export function useOnline(): boolean {
  return useSyncExternalStore(subscribe, isOnline, isOnline);
}

/** `unavailableOffline` of a read, following the connection. */
export function useUnavailableOffline(read: ReadState): boolean {
  return unavailableOffline(read, useOnline());
}

/**
 * Said in place of a panel's content (never its empty-state text) while the data behind it is
 * unavailable offline.
 */
export function OfflineUnavailable({ className = "" }: { className?: string }) {
  return (
    <p role="status" className={`text-sm text-ink-500 ${className}`}>
      {OFFLINE_UNAVAILABLE_TEXT}
    </p>
  );
}
