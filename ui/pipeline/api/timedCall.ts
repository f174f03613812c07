import { readJsonOrThrow } from "@/core/api/readJson";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";

/**
 * Runs one timed call: the request, its timing event (always, or from 1000 ms on; failures
 * always) and the shared reader. A 204 answer gives undefined.
 */
export async function timedCall<T>(
  event: string | null,
  metadata: Record<string, unknown>,
  always: boolean,
  request: () => Promise<Response>,
  label: string,
): Promise<T> {
  const start = nowMs();
  let response: Response;
  try {
    response = await request();
  } catch (error) {
    if (event) recordRequestPerf(event, start, "error", metadata);
    throw error;
  }
  if (event) {
    recordRequestPerf(
      event,
      start,
      response.status,
      metadata,
      always ? { always } : { thresholdMs: 1000 },
    );
  }
  if (response.status === 204) return undefined as T;
  return readJsonOrThrow<T>(response, label);
}
