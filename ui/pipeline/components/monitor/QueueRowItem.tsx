import { Loader2, Play, RotateCw, X } from "lucide-react";
import { memo } from "react";
import { Link } from "react-router";
import { humanizeActionError } from "../../utils/humanizeActionError";
import {
  rowView,
  type QueueRow,
  type RowOutcome,
  type StageTone,
} from "../../utils/processingQueue";

const BADGE_TONES: Record<StageTone, string> = {
  accent: "bg-accent-soft text-accent",
  neutral: "bg-bg-muted text-ink-700",
  violet: "bg-violet-500/15 text-violet-700 dark:text-violet-300",
  success: "bg-granted/10 text-granted",
  failure: "bg-denied-faint text-denied",
  warning: "bg-partial/10 text-partial",
};

const OUTCOME_TONES: Record<RowOutcome["kind"], string> = {
  ok: "text-accent",
  warn: "text-partial",
  err: "text-denied",
};

const BUTTON =
  "inline-flex items-center gap-1 rounded-md border border-paper-border-strong px-2 py-0.5 text-xs font-medium text-ink-800 hover:bg-bg-hover disabled:opacity-60";

export interface QueueRowItemProps {
  row: QueueRow;
  outcome: RowOutcome | null;
  retrying: boolean;
  dismissing: boolean;
  /** The first press armed the dismissal; the next press on this row sends it. */
  armed: boolean;
  onRetry: (row: QueueRow) => void;
  onDismiss: (row: QueueRow) => void;
}

/**
 * One queue row. Memoised: a refetch that hands back the same row object (the query cache keeps
 * unchanged rows by reference) renders nothing here.
 */
export const QueueRowItem = memo(function QueueRowItem({
  row,
  outcome,
  retrying,
  dismissing,
  armed,
  onRetry,
  onDismiss,
}: QueueRowItemProps) {
  const view = rowView(row);
  const error = row.error_message ? humanizeActionError(row.error_message) : null;
  const spin = retrying ? "animate-spin motion-reduce:animate-none" : "";
  return (
    <li className="flex flex-wrap items-center gap-x-3 gap-y-1 border-b border-hairline-row py-2 text-sm last:border-b-0">
      <div className="min-w-56 flex-1">
        <p className="truncate font-medium text-ink-900">{view.title}</p>
        <Link
          to={`/cases/${row.case_id ?? ""}?tab=Documents`}
          className="text-xs text-ink-600 hover:underline"
        >
          {view.caseLine}
        </Link>
      </div>
      <span
        title={view.badge.hover}
        className={`rounded px-1.5 py-0.5 text-xs font-medium ${BADGE_TONES[view.badge.tone]}`}
      >
        {view.badge.text}
      </span>
      {(row.retry_count ?? 0) > 0 ? (
        <span className="text-xs text-ink-600 tabular-nums">×{row.retry_count}</span>
      ) : null}
      {view.canProcess ? (
        <button
          type="button"
          className={BUTTON}
          disabled={retrying}
          title="Process: OCR + classify + index this staged document"
          onClick={() => onRetry(row)}
        >
          <Play aria-hidden="true" className={`h-3 w-3 ${spin}`} />
          Process
        </button>
      ) : null}
      {view.canRetry ? (
        <button
          type="button"
          className={BUTTON}
          disabled={retrying}
          title={
            row.is_legacy
              ? "Retry: re-OCR + index from the stored R2 file to make this document queryable."
              : undefined
          }
          onClick={() => onRetry(row)}
        >
          <RotateCw aria-hidden="true" className={`h-3 w-3 ${spin}`} />
          Retry
        </button>
      ) : null}
      {row.needs_decision ? (
        <span className="text-xs font-medium text-partial">decision required</span>
      ) : null}
      {outcome ? (
        <span
          title={outcome.detail ?? outcome.text}
          className={`max-w-xs truncate text-xs ${OUTCOME_TONES[outcome.kind]}`}
        >
          {outcome.text}
        </span>
      ) : null}
      {error ? (
        <span
          title={row.error_message ?? undefined}
          className={`max-w-xs truncate text-xs ${view.nonText ? "text-ink-600" : "text-denied"}`}
        >
          {error.summary}
        </span>
      ) : null}
      {view.canDismiss ? (
        <button
          type="button"
          className={BUTTON}
          disabled={dismissing}
          title="Can't process — mark it not-processed and remove it from the queue"
          onClick={() => onDismiss(row)}
        >
          {dismissing ? (
            <Loader2
              aria-hidden="true"
              className="h-3 w-3 animate-spin motion-reduce:animate-none"
            />
          ) : (
            <X aria-hidden="true" className="h-3 w-3" />
          )}
          {armed ? "Confirm dismiss" : "Dismiss"}
        </button>
      ) : null}
    </li>
  );
});
