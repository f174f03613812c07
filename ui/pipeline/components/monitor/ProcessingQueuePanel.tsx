import { Loader2 } from "lucide-react";
import { useCallback, useRef, useState } from "react";
import { useRetryDocument } from "../../api/retryDocument";
import {
  useDismissQueueDocument,
  useProcessAllStaged,
  useProcessingQueue,
  useQueueStats,
  useRetryAllFailed,
} from "../../api/queue";
import { humanizeActionError } from "../../utils/humanizeActionError";
import {
  queueCounts,
  readQueueStats,
  requestFailure,
  retryOutcome,
  type QueueRow,
  type RowOutcome,
} from "../../utils/processingQueue";
import { ActionFeedback, type ActionOutcome } from "../ActionFeedback";
import { QueueRowItem } from "./QueueRowItem";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

const PRIMARY =
  "inline-flex items-center gap-1.5 rounded-md bg-ink-900 px-3 py-1 text-sm font-medium text-ink-fill-foreground hover:opacity-90 disabled:opacity-60";

function Spinner() {
  return <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin motion-reduce:animate-none" />;
}

export interface ProcessingQueuePanelProps {
  /** Row outcomes by document, kept by the page so that they outlive a tab switch. */
  outcomes: Readonly<Record<number, RowOutcome>>;
  onOutcome: (documentId: number, outcome: RowOutcome | null) => void;
}

function useIdSet() {
  const [ids, setIds] = useState<ReadonlySet<number>>(new Set());
  const change = useCallback((id: number, on: boolean) => {
    setIds((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  }, []);
  return [ids, change] as const;
}

/** Documents still processing, or failed and worth a retry, with their row actions. */
export function ProcessingQueuePanel({ outcomes, onOutcome }: ProcessingQueuePanelProps) {
  const queue = useProcessingQueue();
  const statsQuery = useQueueStats();
  const retry = useRetryDocument();
  const dismiss = useDismissQueueDocument();
  const processAll = useProcessAllStaged();
  const retryAll = useRetryAllFailed();
  const [retrying, setRetrying] = useIdSet();
  const [dismissing, setDismissing] = useIdSet();
  const [processOutcome, setProcessOutcome] = useState<{ ok: boolean; text: string } | null>(null);
  const [retryAllFeedback, setRetryAllFeedback] = useState<ActionOutcome>(null);

  // The row callbacks keep one identity for the panel's life so that memoised rows stay put.
  const latest = useRef({ retry, dismiss, onOutcome });
  latest.current = { retry, dismiss, onOutcome };

  const onRetry = useCallback(
    async (row: QueueRow) => {
      const id = row.document_id;
      setRetrying(id, true);
      try {
        const answer = await latest.current.retry.mutateAsync(id);
        latest.current.onOutcome(id, retryOutcome(answer));
      } catch (error) {
        latest.current.onOutcome(id, requestFailure(error));
      } finally {
        setRetrying(id, false);
      }
    },
    [setRetrying],
  );

  const onDismiss = useCallback(
    async (row: QueueRow) => {
      const id = row.document_id;
      setDismissing(id, true);
      try {
        await latest.current.dismiss.mutateAsync(id);
      } catch (error) {
        latest.current.onOutcome(id, requestFailure(error));
      } finally {
        setDismissing(id, false);
      }
    },
    [setDismissing],
  );

  const runRetry = useCallback((row: QueueRow) => void onRetry(row), [onRetry]);
  // Dismissing is destructive: the first press arms the row, the second on the same row sends.
  const [armed, setArmed] = useState<number | null>(null);
  const armedRef = useRef<number | null>(null);
  const runDismiss = useCallback(
    (row: QueueRow) => {
      if (armedRef.current !== row.document_id) {
        armedRef.current = row.document_id;
        setArmed(row.document_id);
        return;
      }
      armedRef.current = null;
      setArmed(null);
      void onDismiss(row);
    },
    [onDismiss],
  );

  if (queue.isPending) return <p className="text-sm text-ink-600">Loading queue…</p>;
  if (queue.isError) {
    return (
      <p role="alert" className="text-sm text-denied">
        Error: {messageOf(queue.error)}
      </p>
    );
  }
  const rows = queue.data;
  if (rows.length === 0) return <p className="text-sm text-ink-600">Queue is empty</p>;

  const stats = statsQuery.data ? readQueueStats(statsQuery.data) : null;
  const counts = queueCounts(rows, stats);

  const startProcessAll = async () => {
    setProcessOutcome(null);
    try {
      const totals = await processAll.mutateAsync(counts.stagedCases);
      setProcessOutcome({
        ok: true,
        text: `${totals.processed} processed, ${totals.failed} failed`,
      });
    } catch (error) {
      setProcessOutcome({
        ok: false,
        text: `Processing failed: ${humanizeActionError(messageOf(error)).summary}`,
      });
    }
  };

  const startRetryAll = async () => {
    setRetryAllFeedback(null);
    try {
      await retryAll.mutateAsync();
    } catch (error) {
      const { summary, detail } = humanizeActionError(messageOf(error));
      setRetryAllFeedback({ kind: "err", text: `Could not start the retry: ${summary}`, detail });
    }
  };

  return (
    <div className="flex flex-col gap-3 text-sm text-ink-800">
      {counts.staged > 0 ? (
        <div className="flex flex-wrap items-center gap-2">
          <p>
            {counts.staged} {counts.staged === 1 ? "document" : "documents"} staged and waiting for
            processing.
          </p>
          <button
            type="button"
            className={PRIMARY}
            disabled={processAll.isPending}
            onClick={() => void startProcessAll()}
          >
            {processAll.isPending ? (
              <>
                <Spinner /> Processing…
              </>
            ) : (
              "Process All"
            )}
          </button>
          {processOutcome ? (
            <p role="status" className={processOutcome.ok ? "text-granted" : "text-denied"}>
              {processOutcome.text}
            </p>
          ) : null}
        </div>
      ) : null}
      {counts.legacy > 0 ? (
        <p className="text-partial">
          {counts.legacy} of these rows are <strong>legacy queued</strong> from before the current
          pipeline. This deployment has no standalone queue worker, so they are not actively
          processing and will not advance on their own.
        </p>
      ) : null}
      {counts.retryableFailures > 0 ? (
        <div className="flex flex-wrap items-center gap-2">
          <p>
            {counts.retryableFailures} failed — retry the transient ones, or dismiss what can’t be
            processed.
          </p>
          <button
            type="button"
            className={PRIMARY}
            disabled={retryAll.isPending}
            onClick={() => void startRetryAll()}
          >
            {retryAll.isPending ? (
              <>
                <Spinner /> Retrying…
              </>
            ) : (
              "Retry all failed"
            )}
          </button>
          <ActionFeedback feedback={retryAllFeedback} />
        </div>
      ) : null}
      {counts.decisionFailures > 0 ? (
        <p>
          {counts.decisionFailures} reached the five-attempt retry limit. Open the case to review,
          then dismiss the retained failure or upload a new source file.
        </p>
      ) : null}
      {counts.additional > 0 ? (
        <p>
          {counts.additional.toLocaleString()}{" "}
          {counts.additional === 1
            ? "additional failure is included"
            : "additional failures are included"}{" "}
          in the portfolio totals. Open the affected case above to review its complete document
          inventory.
        </p>
      ) : null}
      <ul aria-label="Processing queue rows" className="flex flex-col">
        {rows.map((row) => {
          const id = row.document_id;
          return (
            <QueueRowItem
              key={row.queue_id ?? id}
              row={row}
              outcome={outcomes[id] ?? null}
              retrying={retrying.has(id)}
              dismissing={dismissing.has(id)}
              armed={armed === id}
              onRetry={runRetry}
              onDismiss={runDismiss}
            />
          );
        })}
      </ul>
      <p className="text-xs text-ink-500">Auto-refreshing every 5 seconds</p>
    </div>
  );
}
