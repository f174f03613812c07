import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { useReadOnly } from "@/core/frame/guards";
import {
  useCaseFailures,
  useDismissDocument,
  useRetryCaseDocument,
  useRetryCaseFailures,
  type FailureEntry,
} from "../../api/recovery";
import { failureReason, failuresHeader, isRetryable } from "../../utils/ingestionStrip";

export interface FailuresPanelProps {
  caseId: number;
  docs: readonly { document_id?: unknown; id?: unknown }[];
  onOpenDoc: (documentId: number) => void;
  /** A bulk retry is being followed: each new integrity record reads the lists again. */
  tracking: boolean;
  integrityStamp: number;
  /** The counts the lists answer to; when they change (a retried file failed again, say), the
   * lists are read again. */
  countsKey: string;
  onBulkQueued: () => void;
  onReloadCounts: () => void;
  onDismissedCount: (count: number) => void;
}

const SKIPS_SHOWN = 50;
const small =
  "rounded border border-paper-border-strong bg-paper px-2 py-0.5 text-xs font-medium text-ink-800 hover:bg-bg-hover disabled:cursor-not-allowed disabled:opacity-50";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const nameOf = (e: FailureEntry) => e.filename || `Document #${e.document_id}`;

/** The case's failed, junk, skipped and dismissed documents, with their recovery levers. */
export function FailuresPanel(props: FailuresPanelProps) {
  const { caseId, tracking, integrityStamp, countsKey, onDismissedCount } = props;
  const { readOnly } = useReadOnly();
  const failures = useCaseFailures(caseId, true);
  const retry = useRetryCaseDocument(caseId);
  const retryAll = useRetryCaseFailures(caseId);
  const dismiss = useDismissDocument(caseId);
  const [retrying, setRetrying] = useState<ReadonlySet<number>>(new Set());
  const [armed, setArmed] = useState<number | null>(null);
  const [showSkips, setShowSkips] = useState(false);
  const [showDismissed, setShowDismissed] = useState(false);
  const { refetch } = failures;

  useEffect(() => {
    if (tracking) void refetch();
  }, [tracking, integrityStamp, refetch]);
  const seenCounts = useRef(countsKey);
  useEffect(() => {
    if (seenCounts.current === countsKey) return;
    seenCounts.current = countsKey;
    void refetch();
  }, [countsKey, refetch]);
  useEffect(() => {
    if (failures.data) onDismissedCount(failures.data.dismissed.length);
  }, [failures.data, onDismissedCount]);

  if (failures.isPending) {
    return <p className="px-3 text-xs text-ink-600">Loading documents…</p>;
  }
  const lists = failures.data ?? { failures: [], skips: [], junk: [], dismissed: [] };
  const loadError = failures.isError
    ? messageOf(failures.error) || "Could not load the failed documents"
    : null;

  const afterAction = () => {
    void refetch();
    props.onReloadCounts();
  };

  const runRetry = async (entry: FailureEntry) => {
    const id = entry.document_id;
    setRetrying((s) => new Set(s).add(id));
    try {
      const answer = await retry.mutateAsync(id);
      if (answer.status === "needs_decision") {
        toast.error(answer.detail || `Document #${id} reached its retry limit`);
      } else {
        toast.success(`Document #${id} retry started`);
      }
      afterAction();
    } catch (error) {
      toast.error(`Retry failed: ${messageOf(error)}`);
    } finally {
      setRetrying((s) => {
        const next = new Set(s);
        next.delete(id);
        return next;
      });
    }
  };

  const runRetryAll = async () => {
    try {
      const answer = await retryAll.mutateAsync();
      const queued = answer.queued ?? 0;
      if (queued > 0) {
        props.onBulkQueued();
        toast.success(
          answer.already_running
            ? `A bulk retry is already running — ${queued} documents still queued`
            : `${queued} failed document${queued === 1 ? "" : "s"} queued for durable retry — counts update as it runs`,
        );
      } else {
        toast.success("Nothing is retryable right now — the counts refresh shortly");
      }
      props.onReloadCounts();
    } catch (error) {
      toast.error(`Retry all failed: ${messageOf(error)}`);
    }
  };

  const armOrDismiss = async (entry: FailureEntry) => {
    if (armed !== entry.document_id) {
      setArmed(entry.document_id);
      return;
    }
    setArmed(null);
    try {
      await dismiss.mutateAsync(entry.document_id);
      toast.success(`Document #${entry.document_id} discarded`);
      afterAction();
    } catch (error) {
      toast.error(`Discard failed: ${messageOf(error)}`);
    }
  };

  const listed = (id: number) => props.docs.some((d) => Number(d.document_id ?? d.id) === id);
  const eligible = lists.failures.filter(isRetryable).length;

  return (
    <div
      role="region"
      aria-label="File ingestion details"
      className="flex flex-col gap-3 rounded-md border border-paper-border bg-paper p-3 text-xs text-ink-800"
    >
      {loadError ? <p role="alert">{loadError}</p> : null}
      {!loadError && lists.failures.length === 0 && lists.junk.length === 0 ? (
        <p>Nothing needs attention right now — the counts refresh shortly.</p>
      ) : null}
      {lists.failures.length > 0 ? (
        <section className="flex flex-col gap-1.5">
          <div className="flex flex-wrap items-center gap-2">
            <p className="font-medium">{failuresHeader(lists.failures)}</p>
            {!readOnly && eligible > 0 ? (
              <button
                type="button"
                className={small}
                disabled={retryAll.isPending}
                onClick={() => void runRetryAll()}
              >
                {retryAll.isPending ? "Starting…" : "Retry eligible"}
              </button>
            ) : null}
          </div>
          <ul className="flex flex-col gap-1.5">
            {lists.failures.map((entry) => {
              const can = isRetryable(entry);
              return (
                <li key={entry.document_id} className="flex flex-wrap items-center gap-2">
                  <span className="font-medium">{nameOf(entry)}</span>
                  <span className="text-ink-600">{failureReason(entry)}</span>
                  {!can ? (
                    <span className="text-ink-600">
                      Retry limit reached. Dismiss to retain this filename and failure history, or
                      upload a new source file.
                    </span>
                  ) : null}
                  {readOnly ? null : can ? (
                    <button
                      type="button"
                      className={small}
                      disabled={retrying.has(entry.document_id)}
                      onClick={() => void runRetry(entry)}
                    >
                      {retrying.has(entry.document_id) ? "Retrying…" : "Retry"}
                    </button>
                  ) : (
                    <button
                      type="button"
                      className={small}
                      onClick={() => void armOrDismiss(entry)}
                    >
                      {armed === entry.document_id ? "Confirm dismiss" : "Dismiss"}
                    </button>
                  )}
                </li>
              );
            })}
          </ul>
        </section>
      ) : null}
      {lists.junk.length > 0 ? (
        <section className="flex flex-col gap-1.5">
          <p className="font-medium">
            Junk — the pipeline found no usable content; view it, keep retrying, or discard it.
          </p>
          <ul className="flex flex-col gap-1.5">
            {lists.junk.map((entry) => (
              <li key={entry.document_id} className="flex flex-wrap items-center gap-2">
                <span className="font-medium">{nameOf(entry)}</span>
                <span className="text-ink-600">
                  {entry.reason ?? ""}
                  {entry.detail ? ` — ${entry.detail}` : ""}
                </span>
                <button
                  type="button"
                  className={small}
                  onClick={() => {
                    if (listed(entry.document_id)) props.onOpenDoc(entry.document_id);
                  }}
                >
                  View
                </button>
                {readOnly ? null : (
                  <>
                    <button
                      type="button"
                      className={small}
                      disabled={retrying.has(entry.document_id)}
                      onClick={() => void runRetry(entry)}
                    >
                      {retrying.has(entry.document_id) ? "Retrying…" : "Keep"}
                    </button>
                    <button
                      type="button"
                      className={small}
                      onClick={() => void armOrDismiss(entry)}
                    >
                      {armed === entry.document_id ? "Confirm discard" : "Discard"}
                    </button>
                  </>
                )}
              </li>
            ))}
          </ul>
        </section>
      ) : null}
      {lists.skips.length > 0 ? (
        <section>
          <button
            type="button"
            className="text-left text-accent hover:underline"
            aria-expanded={showSkips}
            onClick={() => setShowSkips((s) => !s)}
          >
            {`${lists.skips.length} skipped — classified, not failures (photos, media, blanks) ${showSkips ? "— hide" : "— show"}`}
          </button>
          {showSkips ? (
            <ul className="mt-1 flex flex-col gap-0.5 text-ink-600">
              {lists.skips.slice(0, SKIPS_SHOWN).map((entry) => (
                <li key={entry.document_id}>
                  {nameOf(entry)} — {entry.reason ?? ""}
                </li>
              ))}
              {lists.skips.length > SKIPS_SHOWN ? (
                <li>…and {lists.skips.length - SKIPS_SHOWN} more</li>
              ) : null}
            </ul>
          ) : null}
        </section>
      ) : null}
      {lists.dismissed.length > 0 ? (
        <section>
          <button
            type="button"
            className="text-left text-accent hover:underline"
            aria-expanded={showDismissed}
            onClick={() => setShowDismissed((s) => !s)}
          >
            {`Dismissed failures — ${lists.dismissed.length} retained in the case history ${showDismissed ? " — hide" : " — show"}`}
          </button>
          {showDismissed ? (
            <ul className="mt-1 flex flex-col gap-0.5 text-ink-600">
              {lists.dismissed.map((entry) => (
                <li key={entry.document_id}>
                  {nameOf(entry)} — {entry.reason ?? ""}
                  {(entry.retry_count ?? 0) > 0 ? ` · ${entry.retry_count} prior retries` : ""}
                </li>
              ))}
            </ul>
          ) : null}
        </section>
      ) : null}
    </div>
  );
}
