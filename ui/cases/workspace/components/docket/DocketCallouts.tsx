import { X } from "lucide-react";
import type { ReactNode } from "react";
import { syncedText } from "./DocketHeader";
import { mirrorCounts, sameIndexSources, sourceText } from "../../utils/docket/summary";
import type { DocketResponse } from "../../utils/docket/types";

function Callout({
  title,
  children,
  dismissLabel,
  onDismiss,
}: {
  title: ReactNode;
  children: ReactNode;
  dismissLabel: string;
  onDismiss: () => void;
}) {
  return (
    <section className="flex items-start gap-3 rounded-lg border border-accent-soft-border bg-accent-wash p-3 text-sm">
      <div className="min-w-0 flex-1">
        <p className="font-semibold text-ink-900">{title}</p>
        <p className="mt-1 text-ink-700">{children}</p>
      </div>
      <button type="button" aria-label={dismissLabel} onClick={onDismiss} className="text-ink-600">
        <X aria-hidden="true" className="h-4 w-4" />
      </button>
    </section>
  );
}

/** What the mirror holds: its rows by kind and how many reached the case file. */
export function MirrorSummary({
  docket,
  provider,
  onDismiss,
}: {
  docket: DocketResponse;
  provider: string;
  onDismiss: () => void;
}) {
  const counts = mirrorCounts(docket);
  const sources = sameIndexSources(docket).length;
  const meta = [docket.nyscef_index_number, syncedText(docket.last_synced_at)].filter(Boolean);
  const includes =
    sources > 0 ? ` Includes ${sources} same-index ${sources === 1 ? "source" : "sources"}.` : "";
  return (
    <Callout
      title={
        <>
          {`${provider} mirror`}
          {meta.length ? (
            <span className="ml-2 text-xs font-normal text-ink-600">{meta.join(" · ")}</span>
          ) : null}
        </>
      }
      dismissLabel={`Dismiss ${provider} mirror summary`}
      onDismiss={onDismiss}
    >
      {`${counts.total} mirrored rows from ${provider}: ${counts.documents} document rows, ${counts.events} event-only rows, and ${counts.acquired} acquired into Tarsel.${includes}`}
    </Callout>
  );
}

/** Rows followed from another caption or source record of the same index. */
export function SameIndexNote({
  docket,
  provider,
  onDismiss,
}: {
  docket: DocketResponse;
  provider: string;
  onDismiss: () => void;
}) {
  const sources = sameIndexSources(docket).map(sourceText).join(", ");
  return (
    <Callout
      title="Same-index docket source followed"
      dismissLabel="Dismiss same-index source note"
      onDismiss={onDismiss}
    >
      {`This docket includes entries mirrored from ${sources} because ${provider} has more than one caption/source record for this index.`}
    </Callout>
  );
}
