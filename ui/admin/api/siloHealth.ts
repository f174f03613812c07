import { queryOptions, useQuery } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";

export interface SiloProbe {
  slug?: string;
  connector?: string | null;
  ok?: boolean;
  detail?: string | Record<string, unknown> | null;
  warning?: string | null;
}

export interface SiloHealth {
  checked: number;
  healthy: number;
  silos: SiloProbe[];
}

const count = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** GET /api/admin/silos/health: a live probe; a body without a `silos` list checked nothing. */
export async function fetchSiloHealth(): Promise<SiloHealth> {
  const response = await fetch(apiUrl("/api/admin/silos/health"));
  const body = await readJsonOrThrow<unknown>(response, "Silo health");
  const raw = (body && typeof body === "object" ? body : {}) as Record<string, unknown>;
  if (!Array.isArray(raw.silos)) return { checked: 0, healthy: 0, silos: [] };
  return { checked: count(raw.checked), healthy: count(raw.healthy), silos: raw.silos };
}

/** The probe runs when the section opens and on Refresh, never on its own. */
export function siloHealthQuery() {
  return queryOptions({
    queryKey: queryKeys.siloHealth(),
    queryFn: fetchSiloHealth,
    staleTime: Infinity,
    gcTime: 0,
    retry: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
  });
}

export const useSiloHealth = () => useQuery(siloHealthQuery());
