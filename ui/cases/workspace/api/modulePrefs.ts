import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import { readPrefs, writePrefs, type Prefs } from "@/core/theme/prefs";
import { prefsWithModuleChange, type ModuleChange } from "../utils/modules";

/** The preferences as read when the tab opens; a failed read is not retried. */
export function modulePrefsQuery() {
  return queryOptions({
    queryKey: queryKeys.prefs(),
    queryFn: readPrefs,
    retry: false,
    refetchOnWindowFocus: false,
  });
}

export function useModulePrefs() {
  return useQuery(modulePrefsQuery());
}

let queue: Promise<unknown> = Promise.resolve();

/**
 * Reads the preferences afresh and writes them back whole with the one change applied, so a
 * write never replaces what another view stored meanwhile. A failed read writes nothing; a failed
 * write is ignored. Changes are written one after another in the order made.
 */
export async function saveModuleChange(change: ModuleChange): Promise<Prefs | null> {
  const step = queue.then(async () => {
    const prefs = await readPrefs();
    const next = prefsWithModuleChange(prefs, change);
    return (await writePrefs(next)) ? next : null;
  });
  queue = step.catch(() => undefined);
  return step;
}

export function useSaveModuleChange() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: saveModuleChange,
    onSuccess: (written) => {
      if (written) client.setQueryData(queryKeys.prefs(), written);
    },
  });
}
