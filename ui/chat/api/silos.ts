import { ApiError } from "@/core/api/ApiError";
import { apiUrl } from "@/core/settings";
import type { SiloRecord } from "./types";

export interface Directive {
  id?: number | string;
  directive_type?: string | null;
  priority?: string | null;
  title?: string | null;
  description?: string | null;
}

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

/**
 * GET /api/admin/oralis-directives/{caseId}. A refusal or failure gives an empty list; a
 * successful body that is not a list gives null (the caller keeps what it had).
 */
export async function fetchDirectives(
  caseId: number | string,
  signal?: AbortSignal,
): Promise<Directive[] | null> {
  try {
    const response = await fetch(
      apiUrl(`/api/admin/oralis-directives/${encodeURIComponent(String(caseId))}`),
      { signal },
    );
    if (!response.ok) return [];
    const body: unknown = await response.json();
    return Array.isArray(body) ? (body as Directive[]) : null;
  } catch (error) {
    if (signal?.aborted) throw error;
    return [];
  }
}
