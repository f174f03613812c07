import {
  entryAction,
  entryChips,
  entryDate,
  entrySubtitle,
  entryTitle,
  eventLabel,
  isEventRow,
  isFailedEntry,
  isLinked,
} from "../../utils/docket/entries";
import type { DocketEntry } from "../../utils/docket/types";
import { buttonClass, primaryButtonClass } from "../Card";
import { Chip } from "./Chip";

export interface DocketEntryRowProps {
  entry: DocketEntry;
  provider: string;
  readOnly: boolean;
  inFlight: boolean;
  onAcquire: (entry: DocketEntry) => void;
  onOpenDocument: (documentId: number) => void;
}

/** One docket row: when and what was filed, where it stands, and its one action. */
export function DocketEntryRow({
  entry,
  provider,
  readOnly,
  inFlight,
  onAcquire,
  onOpenDocument,
}: DocketEntryRowProps) {
  const action = entryAction(entry, { inFlight, readOnly, provider });
  const subtitle = entrySubtitle(entry);
  const failed = isFailedEntry(entry);
  return (
    <li className="flex flex-col gap-2 border-b border-hairline-row px-4 py-3 last:border-b-0 sm:flex-row sm:items-start">
      <div className="w-28 shrink-0 text-xs text-ink-600">
        <p className="font-mono">{entryDate(entry)}</p>
        {entry.docket_number !== null && entry.docket_number !== undefined ? (
          <p className="font-mono text-ink-500">{`#${entry.docket_number}`}</p>
        ) : null}
      </div>
      <div className="min-w-0 flex-1">
        <p className="text-sm font-medium text-ink-900">{entryTitle(entry)}</p>
        {subtitle ? <p className="mt-0.5 text-xs text-ink-600">{subtitle}</p> : null}
        <div className="mt-1.5 flex flex-wrap gap-1">
          {entryChips(entry, provider).map((chip, i) => (
            <Chip key={`${chip.label}-${i}`} label={chip.label} tone={chip.tone} />
          ))}
        </div>
        {failed && entry.queue_error ? (
          <p className="mt-1 text-xs text-denied">{entry.queue_error}</p>
        ) : null}
        {isEventRow(entry) && !isLinked(entry) ? (
          <p className="mt-1 text-xs text-ink-500">{eventLabel(entry, provider)}</p>
        ) : null}
      </div>
      <div className="shrink-0">
        {action.kind === "open" ? (
          <button
            type="button"
            className={buttonClass}
            onClick={() => onOpenDocument(action.documentId)}
          >
            Open doc
          </button>
        ) : action.kind === "retry" ? (
          <button type="button" className={buttonClass} onClick={() => onAcquire(entry)}>
            Retry acquisition
          </button>
        ) : action.kind === "acquire" ? (
          <button
            type="button"
            className={action.disabled ? buttonClass : primaryButtonClass}
            disabled={action.disabled}
            onClick={() => onAcquire(entry)}
          >
            {action.text}
          </button>
        ) : null}
      </div>
    </li>
  );
}
