import { queryOptions, useQuery } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import { readJsonOrThrow } from "@/core/api/readJson";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";
import { pipelineFetch } from "./pipelineClient";
import type { DocumentTrace } from "./uploadTypes";

/** GET /api/pipeline/trace/{documentId}: the document's processing record. */
export async function fetchDocumentTrace(documentId: number | string): Promise<DocumentTrace> {
  const start = nowMs();
  const meta = { document_id: String(documentId) };
  let response: Response;
  try {
    response = await pipelineFetch(`/api/pipeline/trace/${encodeURIComponent(String(documentId))}`);
  } catch (error) {
    recordRequestPerf("pipeline.trace", start, "error", meta);
    throw error;
  }
  recordRequestPerf("pipeline.trace", start, response.status, meta, { thresholdMs: 1000 });
  return readJsonOrThrow<DocumentTrace>(response, "Trace");
}

export const QUERYABLE_WAIT_MS = 300_000;
export const QUERYABLE_POLL_MS = 3_000;
export const QUERYABLE_MAX_FAILURES = 5;

/** Where a trace leaves the wait: done, failed (with its text), or still waiting. */
export type TraceVerdict =
  { kind: "queryable" } | { kind: "failed"; message: string } | { kind: "waiting" };

const SETTLED_SUPERSESSION = new Set(["not_applicable", "applied"]);

/**
 * A trace's verdict. An updated version waits until its supersession is settled; a document that
 * finished without text (a photograph) is as queryable as it will get.
 */
export function traceVerdict(trace: DocumentTrace): TraceVerdict {
  const supersession = trace.supersession?.status ?? null;
  if (trace.status === "failed" || supersession === "refused") {
    return { kind: "failed", message: trace.error || "Processing failed" };
  }
  if (supersession !== null && !SETTLED_SUPERSESSION.has(supersession)) return { kind: "waiting" };
  const indexing = trace.indexing?.status ?? null;
  if (indexing === "queryable" || trace.queryable === true) return { kind: "queryable" };
  if (trace.status === "complete" && indexing === "no_text") return { kind: "queryable" };
  return { kind: "waiting" };
}

export type QueryableWait =
  { outcome: "queryable"; trace: DocumentTrace } | { outcome: "unconfirmed" };

export interface WaitClock {
  now: () => number;
  sleep: (ms: number) => Promise<void>;
}

const realClock: WaitClock = {
  now: () => Date.now(),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

/**
 * Polls the trace every 3 s until the document is queryable (the trace), five minutes pass or
 * five reads in a row fail (unconfirmed). A failed document fails the wait with its text.
 */
export async function waitUntilQueryable(
  documentId: number | string,
  clock: WaitClock = realClock,
  read: (id: number | string) => Promise<DocumentTrace> = fetchDocumentTrace,
): Promise<QueryableWait> {
  const deadline = clock.now() + QUERYABLE_WAIT_MS;
  let failures = 0;
  while (clock.now() < deadline) {
    let trace: DocumentTrace | null = null;
    try {
      trace = await read(documentId);
      failures = 0;
    } catch {
      failures += 1;
      if (failures >= QUERYABLE_MAX_FAILURES) return { outcome: "unconfirmed" };
    }
    if (trace) {
      const verdict = traceVerdict(trace);
      if (verdict.kind === "failed") throw new Error(verdict.message);
      if (verdict.kind === "queryable") return { outcome: "queryable", trace };
    }
    await clock.sleep(QUERYABLE_POLL_MS);
  }
  return { outcome: "unconfirmed" };
}

/** A trace card's status after which its document changes no more. */
export function isFinalTraceStatus(status: string | null | undefined): boolean {
  return status === "complete" || status === "failed";
}

/**
 * One document's trace, read on each tick of a `pollMs` clock until its status is final. A
 * failed read is not retried on the spot: the next poll is the retry, and the card shows the
 * failure meanwhile.
 */
export function documentTraceQuery(documentId: number, pollMs = QUERYABLE_POLL_MS) {
  return queryOptions({
    queryKey: queryKeys.documentTrace(documentId),
    queryFn: () => fetchDocumentTrace(documentId),
    retry: false,
    staleTime: 0,
    // Every card polls on the same clock ticks, so a page of cards reads together rather than
    // each on a timer of its own.
    refetchInterval: (query) =>
      isFinalTraceStatus(query.state.data?.status) ? false : pollMs - (Date.now() % pollMs),
    refetchIntervalInBackground: true,
  });
}

export const useDocumentTrace = (documentId: number, pollMs?: number) =>
  useQuery(documentTraceQuery(documentId, pollMs));
