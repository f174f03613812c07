import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { ADAPTIVE_POLL_START, type AdaptivePollHealth } from "@/core/poll/adaptivePoll";
import { queryKeys } from "@/core/queryKeys";
import { caseDocketQuery, useCaseDocket } from "../../api/caseDocket";
import { useAcquireDocketEntry } from "../../api/acquireDocketEntry";
import { useRefreshDocket } from "../../api/refreshDocket";
import { acquirePressAllowed, hasActiveEntry } from "../../utils/docket/entries";
import {
  noticeAfterAcquire,
  noticeAfterAcquireFailure,
  noticeAfterDocket,
  noticeOnConfirm,
} from "../../utils/docket/notice";
import {
  DOCKET_FIRST_READ_MS,
  docketPollBase,
  docketPollMode,
  refreshPress,
} from "../../utils/docket/poll";
import { AdaptivePoller } from "../../utils/docket/poller";
import type { AcquisitionNotice, DocketEntry, DocketResponse } from "../../utils/docket/types";

/** The docket state the case page keeps across its tabs, with the operations on it. */
export interface DocketFrame {
  caseId: number;
  docket: DocketResponse | null;
  loading: boolean;
  loadError: Error | null;
  refreshError: Error | null;
  health: AdaptivePollHealth;
  notice: AcquisitionNotice | null;
  inFlightEntryId: number | null;
  confirmEntry: DocketEntry | null;
  pressRefresh: () => void;
  pressAcquire: (entry: DocketEntry) => void;
  cancelAcquire: () => void;
  confirmAcquire: () => void;
  dismissNotice: () => void;
}

interface LocalState {
  caseId: number;
  notice: AcquisitionNotice | null;
  confirmEntry: DocketEntry | null;
  inFlightEntryId: number | null;
}

const initial = (caseId: number): LocalState => ({
  caseId,
  notice: null,
  confirmEntry: null,
  inFlightEntryId: null,
});

/**
 * Reads the open case's docket, follows durable work on it with the adaptive poll, and keeps
 * the acquisition notice. `onCaseChanged` runs when an acquisition's document reaches the case.
 */
export function useDocketFrame(caseId: number, onCaseChanged: () => void): DocketFrame {
  const client = useQueryClient();
  const query = useCaseDocket(caseId);
  const refresh = useRefreshDocket(caseId);
  const acquire = useAcquireDocketEntry(caseId);
  const [local, setLocal] = useState<LocalState>(() => initial(caseId));
  const [health, setHealth] = useState<AdaptivePollHealth>(ADAPTIVE_POLL_START.health);
  const state = local.caseId === caseId ? local : initial(caseId);
  if (local.caseId !== caseId) setLocal(state);

  const docket = query.data ?? null;
  const { notice } = state;
  const mode = docketPollMode(docket, notice);
  const fastRef = useRef(mode.fast);
  fastRef.current = mode.fast;
  const activeRef = useRef(mode.active);
  activeRef.current = mode.active;
  const caseRef = useRef(caseId);
  caseRef.current = caseId;

  const update = useCallback(
    (forCase: number, change: (s: LocalState) => LocalState) =>
      setLocal((s) => (s.caseId === forCase ? change(s) : s)),
    [],
  );

  const read = useCallback(
    () => client.fetchQuery({ ...caseDocketQuery(caseId), staleTime: 0, retry: false }),
    [client, caseId],
  );

  const pollerRef = useRef<AdaptivePoller | null>(null);
  useEffect(() => {
    const poller = new AdaptivePoller({
      read,
      baseMs: () => docketPollBase(fastRef.current),
      firstDelayMs: DOCKET_FIRST_READ_MS,
      onState: (s) => setHealth(s.health),
    });
    pollerRef.current = poller;
    setHealth(ADAPTIVE_POLL_START.health);
    return () => poller.stop();
  }, [read]);

  useEffect(() => {
    const poller = pollerRef.current;
    if (!poller) return;
    if (mode.active) poller.start();
    else poller.stop();
  }, [mode.active, read]);

  useEffect(() => {
    const onVisibility = () => {
      if (document.visibilityState !== "visible") return;
      read().catch(() => {});
      pollerRef.current?.restart(activeRef.current);
    };
    document.addEventListener("visibilitychange", onVisibility);
    return () => document.removeEventListener("visibilitychange", onVisibility);
  }, [read]);

  // Every docket handed to the frame moves a working acquisition on.
  useEffect(() => {
    if (!query.data) return;
    const data = query.data;
    update(caseId, (s) => {
      const next = noticeAfterDocket(s.notice, data);
      return next === s.notice ? s : { ...s, notice: next };
    });
  }, [query.data, query.dataUpdatedAt, caseId, update]);

  // The end of the last running acquisition changed the case's documents.
  const hadActive = useRef<{ caseId: number; active: boolean }>({ caseId, active: false });
  const active = hasActiveEntry(docket);
  useEffect(() => {
    const before = hadActive.current;
    hadActive.current = { caseId, active };
    if (before.caseId === caseId && before.active && !active) onCaseChanged();
  }, [caseId, active, onCaseChanged]);

  const { reset: resetRefresh } = refresh;
  useEffect(() => resetRefresh(), [caseId, resetRefresh]);

  const loading = query.isLoading || refresh.isPending;

  const pressRefresh = () => {
    const plan = refreshPress(docket, loading);
    pollerRef.current?.restart(activeRef.current);
    if (plan.send) refresh.mutate();
  };

  const pressAcquire = (entry: DocketEntry) => {
    if (!acquirePressAllowed(entry, state.inFlightEntryId)) return;
    update(caseId, (s) => ({
      ...s,
      notice: s.notice?.status === "error" ? null : s.notice,
      confirmEntry: entry,
    }));
  };

  const confirmAcquire = () => {
    const entry = state.confirmEntry;
    if (!entry || state.inFlightEntryId !== null) return;
    const forCase = caseId;
    const working = noticeOnConfirm(entry);
    update(forCase, (s) => ({
      ...s,
      confirmEntry: null,
      inFlightEntryId: entry.id,
      notice: working,
    }));
    const current = (s: LocalState) => (s.notice?.entryId === entry.id ? s.notice : working);
    acquire
      .mutateAsync(entry.id)
      .then((answer) => {
        update(forCase, (s) => ({ ...s, notice: noticeAfterAcquire(current(s), answer) }));
      })
      .catch((error: unknown) => {
        update(forCase, (s) => ({ ...s, notice: noticeAfterAcquireFailure(working, error) }));
      })
      .finally(() => update(forCase, (s) => ({ ...s, inFlightEntryId: null })));
  };

  return {
    caseId,
    docket,
    loading,
    loadError: docket ? null : (query.error as Error | null),
    refreshError: refresh.error as Error | null,
    health,
    notice,
    inFlightEntryId: state.inFlightEntryId,
    confirmEntry: state.confirmEntry,
    pressRefresh,
    pressAcquire,
    cancelAcquire: () => update(caseId, (s) => ({ ...s, confirmEntry: null })),
    confirmAcquire,
    dismissNotice: () => update(caseId, (s) => ({ ...s, notice: null })),
  };
}

/** The case record is read again after an acquisition stored its document. */
export function useCaseReload(caseId: number): () => void {
  const client = useQueryClient();
  return useCallback(
    () => void client.invalidateQueries({ queryKey: queryKeys.case(caseId) }),
    [client, caseId],
  );
}
