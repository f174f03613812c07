import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useRef, useState } from "react";
import { cachedCandidateCount, useReconcileReader } from "../../../api/docketReconcile";
import {
  useDeclineDocketCandidate,
  useLinkDocketEntry,
  useUnlinkDocketEntry,
} from "../../../api/docketLinks";
import { isStaleError, matchesRefreshed, sameCandidate } from "../../../utils/docket/reconcile";
import type { LinkAnswer, ReconcileCandidate } from "../../../utils/docket/types";

export interface ReconcileState {
  caseId: number;
  candidates: ReconcileCandidate[];
  loading: boolean;
  loaded: boolean;
  busy: string | null;
  /** Docket entry id → document id, for the rows linked in this visit. */
  linked: Map<number, number>;
  error: string | null;
  confirmOpen: boolean;
  /** A fresh cached answer's count when the panel met this case, else null. */
  knownCount: number | null;
}

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : String(error);
}

/**
 * The reconcile panel's state and actions. Actions run one at a time under a busy key; a stale
 * link is repaired once from a fresh read.
 */
export function useDocketReconcile(caseId: number) {
  const client = useQueryClient();
  const read = useReconcileReader(caseId);
  const link = useLinkDocketEntry(caseId);
  const decline = useDeclineDocketCandidate(caseId);
  const unlink = useUnlinkDocketEntry(caseId);
  const fresh = useCallback(
    (): ReconcileState => ({
      caseId,
      candidates: [],
      loading: false,
      loaded: false,
      busy: null,
      linked: new Map(),
      error: null,
      confirmOpen: false,
      knownCount: cachedCandidateCount(client, caseId),
    }),
    [client, caseId],
  );
  const [state, setState] = useState<ReconcileState>(fresh);
  const current = state.caseId === caseId ? state : fresh();
  if (state.caseId !== caseId) setState(current);
  // Sequences (a group, all) read the latest state between their steps.
  const ref = useRef(current);
  ref.current = current;

  const patch = useCallback(
    (change: (s: ReconcileState) => Partial<ReconcileState>) =>
      setState((s) => {
        if (s.caseId !== caseId) return s;
        const next = { ...s, ...change(s) };
        ref.current = next;
        return next;
      }),
    [caseId],
  );

  const load = useCallback(async () => {
    patch(() => ({
      loading: true,
      loaded: true,
      candidates: [],
      linked: new Map(),
      error: null,
    }));
    try {
      const candidates = await read();
      patch(() => ({ candidates }));
    } catch (error) {
      patch(() => ({ error: messageOf(error) }));
    } finally {
      patch(() => ({ loading: false }));
    }
  }, [patch, read]);

  const applyLinked = (asked: ReconcileCandidate, answer: LinkAnswer) => {
    const answered =
      typeof answer?.docket_entry_id === "number" ? answer.docket_entry_id : asked.docket_entry_id;
    patch((s) => {
      const linked = new Map(s.linked);
      linked.set(asked.docket_entry_id, asked.document_id);
      linked.set(answered, asked.document_id);
      return {
        linked,
        candidates: s.candidates.filter(
          (c) => c.docket_entry_id !== answered && !sameCandidate(c, asked),
        ),
      };
    });
  };

  const send = (c: ReconcileCandidate) =>
    link.mutateAsync({ entryId: c.docket_entry_id, documentId: c.document_id, candidate: c });

  const linkCandidate = async (candidate: ReconcileCandidate) => {
    try {
      applyLinked(candidate, await send(candidate));
    } catch (error) {
      if (!isStaleError(error)) throw error;
      const refreshed = await read(true);
      patch(() => ({ candidates: refreshed }));
      const match = refreshed.find((c) => matchesRefreshed(candidate, c));
      if (!match) throw error;
      applyLinked(match, await send(match));
    }
  };

  const run = async (key: string, action: () => Promise<void>) => {
    if (ref.current.busy !== null) return;
    patch(() => ({ busy: key, error: null }));
    try {
      await action();
    } catch (error) {
      patch(() => ({ error: messageOf(error) }));
    } finally {
      patch(() => ({ busy: null }));
    }
  };

  const linkInOrder = async (rows: ReconcileCandidate[]) => {
    for (const row of rows) {
      if (ref.current.linked.has(row.docket_entry_id)) continue;
      await linkCandidate(row);
    }
  };

  return {
    state: current,
    load: () => void load(),
    link: (c: ReconcileCandidate) => void run(String(c.docket_entry_id), () => linkCandidate(c)),
    decline: (c: ReconcileCandidate) =>
      void run(`decline-${c.docket_entry_id}`, async () => {
        try {
          await decline.mutateAsync(c);
          patch((s) => ({ candidates: s.candidates.filter((x) => !sameCandidate(x, c)) }));
        } catch (error) {
          if (!isStaleError(error)) throw error;
          void load();
        }
      }),
    unlink: (entryId: number) =>
      void run(String(entryId), async () => {
        await unlink.mutateAsync(entryId);
        patch((s) => {
          const linked = new Map(s.linked);
          linked.delete(entryId);
          return { linked };
        });
      }),
    linkGroup: (documentId: number, rows: ReconcileCandidate[]) =>
      void run(`group-${documentId}`, () => linkInOrder(rows)),
    openConfirm: () => patch(() => ({ confirmOpen: true })),
    closeConfirm: () => patch(() => ({ confirmOpen: false })),
    linkAll: () => {
      patch(() => ({ confirmOpen: false }));
      void run("all", async () => {
        const candidates = await read();
        patch(() => ({ candidates }));
        await linkInOrder(candidates);
      });
    },
  };
}
