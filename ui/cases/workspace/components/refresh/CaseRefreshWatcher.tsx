import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef } from "react";
import { queryKeys } from "@/core/queryKeys";
import { NO_WATCH, watcherStep, type WatcherState } from "@/cases/workspace/utils/refresh/signal";
import type { RefreshSignalStore } from "./refreshStore";
import { useRefreshAcknowledgement } from "./useRefreshAcknowledgement";
import { usePulseLoader } from "./usePulseLoader";

export const WATCH_INTERVAL_MS = 45_000;

/**
 * The case refresh watcher: polls the pulse every 45 seconds while the page is visible, turns
 * each change into the page's refresh signal and reloads the case record once per change. It
 * renders nothing, so a poll re-renders only itself.
 */
export function CaseRefreshWatcher({
  caseId,
  store,
}: {
  caseId: number;
  store: RefreshSignalStore;
}) {
  const client = useQueryClient();
  const { pulse, receivedAt } = usePulseLoader(caseId, {
    pollMs: WATCH_INTERVAL_MS,
    withReceipt: true,
  });
  const watch = useRef<WatcherState>(NO_WATCH);

  useEffect(() => {
    store.setState({ signal: null });
  }, [caseId, store]);

  useEffect(() => {
    if (!pulse || pulse.case_id !== caseId) return;
    const next = watcherStep(watch.current, pulse);
    const changed = next.signal !== watch.current.signal;
    watch.current = next;
    if (changed) store.setState({ signal: next.signal });
  }, [pulse, receivedAt, caseId, store]);

  const reloadCase = useCallback(
    async (signal: AbortSignal) => {
      const key = queryKeys.case(caseId);
      await client.cancelQueries({ queryKey: key });
      if (signal.aborted) return false;
      await client.invalidateQueries({ queryKey: key });
      return client.getQueryState(key)?.status !== "error";
    },
    [client, caseId],
  );
  useRefreshAcknowledgement({
    caseId,
    loaded: true,
    reload: reloadCase,
    timeoutMessage: "case refresh timed out",
  });
  return null;
}
