import { useEffect, useRef } from "react";
import {
  NO_ACK,
  keyToReload,
  reloadEnded,
  signalKey,
  type AckState,
} from "@/cases/workspace/utils/refresh/signal";
import { useRefreshSignalStore } from "./refreshStore";

export const REFRESH_TIMEOUT_MS = 30_000;

/** A view's silent reload: true when it succeeded; it should stop when `signal` aborts. */
export type SilentReload = (signal: AbortSignal) => Promise<boolean>;

export interface AcknowledgementOptions {
  caseId: number | null;
  /** The view holds its data for this case. */
  loaded: boolean;
  reload: SilentReload;
  timeoutMessage?: string;
}

/**
 * Runs `reload` and gives its verdict, cancelled and counted a failure after 30 seconds or when
 * `abandon` aborts.
 */
export async function reloadWithin(
  reload: SilentReload,
  timeoutMessage: string,
  abandon?: AbortSignal,
  ms = REFRESH_TIMEOUT_MS,
): Promise<boolean> {
  const controller = new AbortController();
  abandon?.addEventListener("abort", () => controller.abort(abandon.reason), { once: true });
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<boolean>((resolve) => {
    timer = setTimeout(() => {
      controller.abort(new Error(timeoutMessage));
      resolve(false);
    }, ms);
  });
  try {
    return await Promise.race([reload(controller.signal).catch(() => false), timeout]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Reloads a view once per change of the case's material: each signal key at most once after a
 * success, a failed one again when the signal's tick advances. The first load of the view counts
 * for the signal that was current when the view opened.
 */
export function useRefreshAcknowledgement({
  caseId,
  loaded,
  reload,
  timeoutMessage = "refresh timed out",
}: AcknowledgementOptions): void {
  const store = useRefreshSignalStore();
  const ack = useRef<AckState>(NO_ACK);
  const firstKey = useRef<string | null>(null);
  const firstPending = useRef(true);
  const latest = useRef({ caseId, loaded, reload, timeoutMessage });
  latest.current = { caseId, loaded, reload, timeoutMessage };
  const evaluate = useRef<() => void>(() => {});

  useEffect(() => {
    const current = store?.getState().signal ?? null;
    ack.current = NO_ACK;
    firstKey.current = current && current.caseId === caseId ? signalKey(current) : null;
    firstPending.current = true;
    let alive = true;
    const life = new AbortController();

    evaluate.current = () => {
      if (!alive || !store) return;
      const view = latest.current;
      if (firstPending.current) {
        if (!view.loaded) return;
        firstPending.current = false;
        if (firstKey.current) ack.current = { ...ack.current, acknowledged: firstKey.current };
      }
      const key = keyToReload(ack.current, store.getState().signal, view.caseId, view.loaded);
      if (key === null) return;
      ack.current = { ...ack.current, inFlight: key };
      void reloadWithin(view.reload, view.timeoutMessage, life.signal).then((ok) => {
        if (!alive) return;
        ack.current = reloadEnded(ack.current, key, ok);
      });
    };
    const unsubscribe = store?.subscribe(() => evaluate.current());
    evaluate.current();
    return () => {
      alive = false;
      life.abort();
      unsubscribe?.();
    };
  }, [store, caseId]);

  useEffect(() => {
    if (loaded) evaluate.current();
  }, [loaded]);
}
