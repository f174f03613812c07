import { queryOptions } from "@tanstack/react-query";
import { ApiError } from "@/core/api/ApiError";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { PULSE_NOT_BOUND, boundPulse, type CasePulse } from "../utils/refresh/pulse";

/** Every pulse read is abandoned after this long (twice the watcher's interval). */
export const PULSE_READ_LIMIT_MS = 90_000;

/** GET /api/cases/{id}/pulse?limit=10; an answer for another case is refused. */
export async function fetchCasePulse(caseId: number, signal?: AbortSignal): Promise<CasePulse> {
  const timeout = AbortSignal.timeout(PULSE_READ_LIMIT_MS);
  const response = await fetch(apiUrl(`/api/cases/${caseId}/pulse?limit=10`), {
    signal: signal ? AbortSignal.any([signal, timeout]) : timeout,
  });
  const body = await readJsonOrThrow<unknown>(response, "Case pulse");
  const pulse = boundPulse(body, caseId);
  if (!pulse) throw new ApiError(PULSE_NOT_BOUND, response.status);
  return pulse;
}

/** The case's pulse, shared by the watcher and the views that show it; polled when asked. */
export function casePulseQuery(caseId: number | null, pollMs?: number) {
  return queryOptions({
    queryKey: queryKeys.casePulse(caseId ?? ""),
    queryFn: ({ signal }) => fetchCasePulse(caseId as number, signal),
    enabled: caseId !== null,
    retry: false,
    refetchOnWindowFocus: false,
    ...(pollMs ? { refetchInterval: pollMs, refetchIntervalInBackground: false } : {}),
  });
}
