import { getBearerToken } from "../session/bearer";
import { apiUrl } from "../settings";

export type PerfMetadataValue = string | number | boolean | null;

export interface PerfEvent {
  name: string;
  duration_ms: number;
  path: string;
  metadata: Record<string, PerfMetadataValue>;
}

export interface PerfOptions {
  /** Send whatever the duration. */
  always?: boolean;
  /** Minimum duration that is sent; default 750 ms. */
  thresholdMs?: number;
}

export const DEFAULT_THRESHOLD_MS = 750;
export const MAX_METADATA_ENTRIES = 24;
export const MAX_METADATA_TEXT = 240;

/** Milliseconds on the page's monotonic clock, else the wall clock. */
export function nowMs(): number {
  if (typeof performance !== "undefined" && typeof performance.now === "function") {
    return performance.now();
  }
  return Date.now();
}

/** Drops undefined values, keeps the first 24 entries, turns other values into text of ≤240 characters. */
export function sanitiseMetadata(
  metadata: Record<string, unknown> | undefined,
): Record<string, PerfMetadataValue> {
  const out: Record<string, PerfMetadataValue> = {};
  if (!metadata) return out;
  let kept = 0;
  for (const [key, value] of Object.entries(metadata)) {
    if (value === undefined) continue;
    if (kept >= MAX_METADATA_ENTRIES) break;
    kept += 1;
    if (value === null || typeof value === "boolean" || typeof value === "number") {
      out[key] = value;
    } else {
      out[key] = String(value).slice(0, MAX_METADATA_TEXT);
    }
  }
  return out;
}

function currentPath(): string {
  if (typeof window === "undefined" || !window.location) return "";
  return `${window.location.pathname}${window.location.search}`;
}

async function postPerfEvent(event: PerfEvent): Promise<void> {
  // The service accepts events from signed-in users only; before sign-in there is nobody to
  // attribute them to, so they are not sent.
  if (!(await getBearerToken())) return;
  await fetch(apiUrl("/api/telemetry/perf"), {
    method: "POST",
    credentials: "include",
    keepalive: true,
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ events: [event] }),
  });
}

/** Posts one event with keep-alive; never awaited, every failure swallowed. */
export function sendPerfEvent(event: PerfEvent): void {
  try {
    if (typeof fetch !== "function") return;
    postPerfEvent(event).catch(() => {});
  } catch {
    // telemetry never fails its caller
  }
}

/**
 * Measures from `start` (a `nowMs` reading) to now and sends the event when it reaches the
 * threshold or `always` is set. Gives the event sent, else null.
 */
export function recordPerf(
  name: string,
  start: number,
  metadata?: Record<string, unknown>,
  options: PerfOptions = {},
): PerfEvent | null {
  try {
    if (!name || typeof start !== "number" || !Number.isFinite(start)) return null;
    const duration = Math.max(0, nowMs() - start);
    const threshold = options.thresholdMs ?? DEFAULT_THRESHOLD_MS;
    if (!options.always && duration < threshold) return null;
    const event: PerfEvent = {
      name,
      duration_ms: Math.round(duration),
      path: currentPath(),
      metadata: sanitiseMetadata(metadata),
    };
    sendPerfEvent(event);
    return event;
  } catch {
    return null;
  }
}

/**
 * Records a timed backend call: `status` is the HTTP status or "error" when no response came;
 * failures (no response, 400 and above) are always sent, successes by the caller's rule.
 */
export function recordRequestPerf(
  name: string,
  start: number,
  status: number | "error",
  metadata: Record<string, unknown> = {},
  options: PerfOptions = {},
): PerfEvent | null {
  const failed = status === "error" || status >= 400;
  return recordPerf(name, start, { ...metadata, status }, failed ? { always: true } : options);
}
