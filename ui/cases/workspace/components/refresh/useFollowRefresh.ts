import { useQueryClient, type QueryKey } from "@tanstack/react-query";
import { useCallback } from "react";
import { useRefreshAcknowledgement } from "./useRefreshAcknowledgement";

/**
 * Ties a cached read of case material to the page's refresh signal: a silent refetch once per
 * change (the shown data stays while it runs), plus `reload`, which drops the data and loads
 * afresh. A newer load cancels an older one, so a late answer never replaces a newer one.
 */
export function useFollowRefresh(queryKey: QueryKey, caseId: number | null, loaded: boolean) {
  const client = useQueryClient();
  const refresh = useCallback(async () => {
    await client.refetchQueries({ queryKey, exact: true }, { cancelRefetch: true });
    return client.getQueryState(queryKey)?.status === "success";
  }, [client, queryKey]);
  const silent = useCallback(
    (signal: AbortSignal) => {
      signal.addEventListener("abort", () => void client.cancelQueries({ queryKey, exact: true }));
      return refresh();
    },
    [client, queryKey, refresh],
  );
  const reload = useCallback(
    () => void client.resetQueries({ queryKey, exact: true }),
    [client, queryKey],
  );
  useRefreshAcknowledgement({ caseId, loaded, reload: silent });
  return { reload, refresh };
}
