import { useEffect, useState } from "react";
import { useCaseIntegrity } from "../../api/recovery";
import {
  retryTrackingDone,
  stripExpandable,
  stripParts,
  stripValues,
} from "../../utils/ingestionStrip";
import { FailuresPanel } from "./FailuresPanel";

export const STRIP_RELOAD_MS = 15_000;

export interface FileIngestionStripProps {
  caseId: number;
  /** The number of the case's documents: a change reads the counts again. */
  refreshKey: number;
  docs: readonly { document_id?: unknown; id?: unknown }[];
  onOpenDoc: (documentId: number) => void;
}

function lastActivityText(value: string | null): string | null {
  if (!value) return null;
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return null;
  return date.toLocaleString(undefined, {
    month: "short",
    day: "numeric",
    hour: "numeric",
    minute: "2-digit",
  });
}

/** What the pipeline received for the case, and what became of it; opens the failures panel. */
export function FileIngestionStrip({
  caseId,
  refreshKey,
  docs,
  onOpenDoc,
}: FileIngestionStripProps) {
  const [open, setOpen] = useState(false);
  const [tracking, setTracking] = useState(false);
  const [dismissedLoaded, setDismissedLoaded] = useState<number | null>(null);
  const [reloadNeeded, setReloadNeeded] = useState(false);
  const integrity = useCaseIntegrity(caseId, reloadNeeded ? STRIP_RELOAD_MS : false);
  const { refetch } = integrity;
  const record = integrity.data?.integrity ?? null;
  const breakdown = integrity.data?.breakdown ?? null;

  // A change in the case's documents reads the counts again.
  useEffect(() => {
    void refetch();
  }, [refreshKey, refetch]);

  useEffect(() => {
    if (!integrity.data) return;
    const stillTracking = tracking && !retryTrackingDone(record, breakdown);
    if (tracking && !stillTracking) setTracking(false);
    setReloadNeeded((record?.processing ?? 0) > 0 || stillTracking);
  }, [integrity.data, record, breakdown, tracking]);

  if (integrity.isError || !record || record.received === 0) return null;
  const values = stripValues(record, breakdown, dismissedLoaded);
  const expandable = stripExpandable(values);
  const activity = lastActivityText(values.lastActivity);
  const content = (
    <>
      {stripParts(values).map((part, i) => (
        <span key={i} title={part.title} className={i === 0 ? "font-semibold" : ""}>
          {part.text}{" "}
        </span>
      ))}
      {expandable ? <span className="text-accent">{open ? "— hide " : "— review "}</span> : null}
      {activity ? <span className="text-ink-500">last activity {activity}</span> : null}
    </>
  );
  const tone =
    values.failures > 0
      ? "border-denied-soft bg-denied-faint text-ink-900"
      : "border-paper-border bg-bg-muted text-ink-700";
  return (
    <div className="flex flex-col gap-2">
      {expandable ? (
        <button
          type="button"
          aria-label="Show file ingestion details"
          aria-expanded={open}
          onClick={() => setOpen((o) => !o)}
          className={`flex flex-wrap gap-x-1 rounded-md border px-3 py-1.5 text-left text-xs ${tone}`}
        >
          {content}
        </button>
      ) : (
        <p className={`flex flex-wrap gap-x-1 rounded-md border px-3 py-1.5 text-xs ${tone}`}>
          {content}
        </p>
      )}
      {open ? (
        <FailuresPanel
          caseId={caseId}
          docs={docs}
          onOpenDoc={onOpenDoc}
          tracking={tracking}
          integrityStamp={integrity.dataUpdatedAt}
          countsKey={[
            record.failed,
            record.junk,
            record.processing,
            record.skipped,
            record.dismissed,
          ].join("|")}
          onBulkQueued={() => setTracking(true)}
          onReloadCounts={() => void refetch()}
          onDismissedCount={setDismissedLoaded}
        />
      ) : null}
    </div>
  );
}
