import { queryOptions, useQuery } from "@tanstack/react-query";
import { ApiError } from "@/core/api/ApiError";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import type { SiloRecord } from "./types";

/** GET /api/silos: the silo catalogue; the body's `silos` must be a list. */
export async function fetchSilos(signal?: AbortSignal): Promise<SiloRecord[]> {
  const response = await fetch(apiUrl("/api/silos"), { signal });
  if (!response.ok) {
    throw new ApiError(`Silo registry error: ${response.status}`, response.status);
  }
  const body = (await response.json()) as { silos?: unknown } | null;
  if (!body || !Array.isArray(body.silos)) {
    throw new Error("Silo registry returned an invalid payload");
  }
  return body.silos as SiloRecord[];
}

/** The silo catalogue: a failure shows at once (the picker offers a retry); not re-read on focus. */
export function silosQuery() {
  return queryOptions({
    queryKey: queryKeys.silos(),
    queryFn: ({ signal }) => fetchSilos(signal),
    retry: false,
    refetchOnWindowFocus: false,
  });
}

export function useSilos(enabled = true) {
  return useQuery({ ...silosQuery(), enabled });
}
