import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { toPositiveId } from "@/core/cases/positiveId";
import { queryKeys } from "@/core/queryKeys";
import { casePulseQuery } from "@/cases/workspace/api/casePulse";
import type { CasePulse } from "@/cases/workspace/utils/refresh/pulse";
import { useFollowRefresh } from "./useFollowRefresh";

export type PulseState = "loading" | "ready" | "error";

export interface PulseLoader {
  pulse: CasePulse | null;
  state: PulseState;
  /** When the last pulse arrived (0 unless asked for); advances even for an unchanged pulse. */
  receivedAt: number;
  /** Drops the shown pulse and loads it again. */
  reload: () => void;
  /** Loads again while the shown pulse stays; true when it succeeded. */
  refresh: () => Promise<boolean>;
}

export interface PulseLoaderOptions {
  pollMs?: number;
  /** Reload once per change of the case's material (the views that show the pulse). */
  followRefresh?: boolean;
  /**
   * Report `receivedAt` (the watcher). Reading it re-renders on every poll, so the views that
   * only show the pulse leave it off and re-render only when the pulse itself changes.
   */
  withReceipt?: boolean;
}

/**
 * A case's matter pulse. A newer load supersedes an older one (the older is cancelled and its
 * answer dropped); a failed silent refresh keeps the pulse shown; a case id that is not a
 * positive id sends nothing and is an error.
 */
export function usePulseLoader(
  caseId: unknown,
  { pollMs, followRefresh = false, withReceipt = false }: PulseLoaderOptions = {},
): PulseLoader {
  const id = toPositiveId(caseId);
  const query = useQuery(casePulseQuery(id, pollMs));
  const key = useMemo(() => queryKeys.casePulse(id ?? ""), [id]);
  const pulse = query.data ?? null;
  const { reload, refresh } = useFollowRefresh(key, followRefresh ? id : null, pulse !== null);
  const state: PulseState =
    id === null ? "error" : pulse ? "ready" : query.isError ? "error" : "loading";
  return { pulse, state, receivedAt: withReceipt ? query.dataUpdatedAt : 0, reload, refresh };
}
