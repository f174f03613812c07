import { useCallback, useEffect, useRef, useState } from "react";
import {
  fetchCaseThread,
  isThreadMessage,
  useMarkCaseThreadRead,
  usePostCaseMessage,
  type ThreadEntry,
} from "@/chat";
import { checkReferences, makeClientKey, sameRefs } from "@/cases/workspace/utils/thread";

export const NO_ACCESS_TEXT = "This case activity is not available on your access.";
const LOAD_FAILED = "Could not load the thread";
const SEND_FAILED = "Could not send the message";

export interface CaseThreadState {
  /** False until the first answer for this case. */
  loaded: boolean;
  entries: ThreadEntry[];
  error: string | null;
  unprovisioned: boolean;
  /** The last answer was bound to this case. */
  verified: boolean;
  composer: string;
  sending: boolean;
}

const EMPTY: CaseThreadState = {
  loaded: false,
  entries: [],
  error: null,
  unprovisioned: false,
  verified: false,
  composer: "",
  sending: false,
};

interface SendAttempt {
  key: string;
  body: string;
  refs: number[];
}

const statusOf = (e: unknown): number | undefined =>
  typeof (e as { status?: unknown })?.status === "number"
    ? (e as { status: number }).status
    : undefined;
const messageOf = (e: unknown): string => (e instanceof Error ? e.message : "");

export interface ActivityThreadOptions {
  caseId: number;
  pinned?: readonly number[];
  /** Hides the composer; reading, and so marking the thread read, is the same for every reader. */
  readOnly: boolean;
  onMarkedRead?: (caseId: number) => void;
  onAccessDenied?: () => void;
}

/**
 * The thread of one case at a time, with state kept per case: numbered reads (only the latest
 * may change the view), one send in flight per case, client keys reused for an unchanged resend.
 */
export function useActivityThread({
  caseId,
  pinned = [],
  onMarkedRead,
  onAccessDenied,
}: ActivityThreadOptions) {
  const [cases, setCases] = useState<Record<number, CaseThreadState>>({});
  const [refreshing, setRefreshing] = useState(false);
  const { mutateAsync: markRead } = useMarkCaseThreadRead();
  const { mutateAsync: post } = usePostCaseMessage();
  const current = useRef(caseId);
  const readSeq = useRef(0);
  const sendSeq = useRef(0);
  const sending = useRef(new Map<number, number>());
  const attempts = useRef(new Map<number, SendAttempt>());
  const lastMarked = useRef<number | null>(null);
  const markInFlight = useRef<number | null>(null);
  const pinnedRef = useRef(pinned);
  const callbacks = useRef({ onMarkedRead, onAccessDenied });
  useEffect(() => {
    pinnedRef.current = pinned;
    callbacks.current = { onMarkedRead, onAccessDenied };
  });

  const patch = useCallback(
    (
      id: number,
      change: Partial<CaseThreadState> | ((s: CaseThreadState) => Partial<CaseThreadState>),
    ) =>
      setCases((all) => {
        const before = all[id] ?? EMPTY;
        const delta = typeof change === "function" ? change(before) : change;
        return { ...all, [id]: { ...before, ...delta } };
      }),
    [],
  );

  const read = useCallback(
    async (id: number) => {
      const seq = ++readSeq.current;
      setRefreshing(true);
      try {
        const thread = await fetchCaseThread(id);
        if (seq !== readSeq.current) return;
        if (thread && thread.case_id === id) {
          const entries = Array.isArray(thread.entries) ? thread.entries : [];
          patch(id, { loaded: true, entries, error: null, verified: true, unprovisioned: false });
        } else {
          patch(id, { loaded: true, entries: [], error: LOAD_FAILED, verified: false });
        }
      } catch (e) {
        if (seq !== readSeq.current) return;
        const status = statusOf(e);
        if (status === 503) {
          patch(id, { loaded: true, unprovisioned: true, error: null });
        } else if (status === 403 || status === 404) {
          patch(id, { loaded: true, entries: [], error: NO_ACCESS_TEXT, verified: false });
          callbacks.current.onAccessDenied?.();
        } else {
          patch(id, { loaded: true, error: messageOf(e) || LOAD_FAILED });
        }
      } finally {
        if (seq === readSeq.current) setRefreshing(false);
      }
    },
    [patch],
  );

  useEffect(() => {
    current.current = caseId;
    patch(caseId, {
      loaded: false,
      entries: [],
      error: null,
      unprovisioned: false,
      verified: false,
    });
    void read(caseId);
  }, [caseId, patch, read]);

  const state = cases[caseId] ?? EMPTY;

  useEffect(() => {
    if (!state.loaded || !state.verified) return;
    if (!state.entries.some((e) => isThreadMessage(e) && e.unread === true)) return;
    if (lastMarked.current === caseId || markInFlight.current === caseId) return;
    markInFlight.current = caseId;
    markRead(caseId)
      .then(() => {
        lastMarked.current = caseId;
        callbacks.current.onMarkedRead?.(caseId);
      })
      .catch(() => {})
      .finally(() => {
        if (markInFlight.current === caseId) markInFlight.current = null;
      });
  }, [caseId, state.loaded, state.verified, state.entries, markRead]);

  const setComposer = useCallback(
    (text: string) => patch(caseId, { composer: text }),
    [caseId, patch],
  );

  const send = useCallback(async () => {
    const id = caseId;
    const body = (cases[id] ?? EMPTY).composer.trim();
    if (!body || sending.current.has(id)) return;
    const check = checkReferences(pinnedRef.current);
    if (!check.ok) {
      patch(id, { error: check.error });
      return;
    }
    const last = attempts.current.get(id);
    const key =
      last && last.body === body && sameRefs(last.refs, check.refs) ? last.key : makeClientKey();
    attempts.current.set(id, { key, body, refs: check.refs });
    const seq = ++sendSeq.current;
    sending.current.set(id, seq);
    patch(id, { error: null, sending: true });
    try {
      await post({ caseId: id, body, clientKey: key, documentReferences: check.refs });
      const recheck = checkReferences(pinnedRef.current);
      const unchanged = recheck.ok && sameRefs(recheck.refs, check.refs);
      patch(id, (s) => (unchanged && s.composer.trim() === body ? { composer: "" } : {}));
      if (attempts.current.get(id)?.key === key) attempts.current.delete(id);
      if (current.current === id) void read(id);
    } catch (e) {
      const status = statusOf(e);
      if (status === 403 || status === 404) {
        if (current.current === id) {
          readSeq.current += 1;
          setRefreshing(false);
          patch(id, { entries: [], verified: false, error: NO_ACCESS_TEXT });
          callbacks.current.onAccessDenied?.();
        }
      } else {
        patch(id, { error: messageOf(e) || SEND_FAILED });
      }
    } finally {
      if (sending.current.get(id) === seq) {
        sending.current.delete(id);
        patch(id, { sending: false });
      }
    }
  }, [caseId, cases, patch, read, post]);

  const refresh = useCallback(() => void read(caseId), [caseId, read]);

  return { state, refreshing, setComposer, send, refresh };
}
