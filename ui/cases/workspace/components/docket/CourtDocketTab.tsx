import { Loader2 } from "lucide-react";
import { useState } from "react";
import { ListSkeleton } from "@/core/frame/loading";
import { docId, type DocumentRecord } from "../../utils/documents/record";
import { providerName } from "../../utils/docket/entries";
import { refreshBox } from "../../utils/docket/poll";
import { calloutStorageKey, sameIndexSources, tileCounts } from "../../utils/docket/summary";
import { DocumentViewerPanel } from "../documents/DocumentViewerPanel";
import { AcquireConfirmDialog } from "./AcquireConfirmDialog";
import { AcquisitionNotice } from "./AcquisitionNotice";
import { MirrorSummary, SameIndexNote } from "./DocketCallouts";
import { DocketEntryRow } from "./DocketEntryRow";
import { DocketHeader } from "./DocketHeader";
import { DocketReconcilePanel } from "./reconcile/DocketReconcilePanel";
import type { DocketFrame } from "./useDocketFrame";
import { useSessionFlag } from "./useSessionFlag";

export interface CourtDocketTabProps {
  frame: DocketFrame;
  readOnly: boolean;
  documents: DocumentRecord[];
  /** The document open in the tab's viewer (none while the sidecar previews one). */
  selectedDocument: { id: number; citation: unknown } | null;
  onOpenDocument: (id: number) => void;
  onCloseDocument: () => void;
}

const HEALTH_TEXT = {
  reconnecting: "Reconnecting to status updates… The durable workflow is unaffected.",
  halted:
    "Status updates paused after repeated connection failures. The durable workflow is unaffected — click Refresh metadata to reconnect.",
} as const;

const TILES = [
  ["Docket rows", "total"],
  ["Events", "events"],
  ["Documents", "documents"],
  ["Acquired", "acquired"],
  ["High value", "high_value"],
] as const;

/** The case's court docket as the service mirrors it, with refresh and acquisition. */
export function CourtDocketTab(props: CourtDocketTabProps) {
  const { frame, readOnly } = props;
  const { docket } = frame;
  const [reading, setReading] = useState(false);
  const key = docket ?? {};
  const [mirrorHidden, hideMirror] = useSessionFlag(calloutStorageKey("mirror", key));
  const [sameIndexHidden, hideSameIndex] = useSessionFlag(calloutStorageKey("same-index", key));

  if (!docket) {
    if (frame.loadError) {
      return (
        <div role="alert" className="rounded-xl border border-paper-border bg-paper p-6 text-sm">
          <p className="font-display font-semibold text-ink-900">Docket unavailable</p>
          <p className="mt-1 text-ink-600">
            {frame.loadError.message || "The docket endpoint did not return successfully."}
          </p>
        </div>
      );
    }
    return <ListSkeleton rows={8} label="Loading docket…" />;
  }

  const provider = providerName(docket);
  const entries = docket.entries ?? [];
  const box = refreshBox(docket.refresh, frame.refreshError?.message ?? null);
  const counts = tileCounts(docket);
  const health = frame.health === "ok" ? null : HEALTH_TEXT[frame.health];
  const sameIndex = sameIndexSources(docket).length > 0;
  const viewerId = props.selectedDocument?.id ?? null;
  const viewerDoc =
    viewerId === null ? null : (props.documents.find((d) => docId(d) === viewerId) ?? null);

  const list = (
    <div className="flex min-w-0 flex-1 flex-col gap-4">
      {docket.case_id !== null && docket.case_id !== undefined && docket.case_id !== "" ? (
        <DocketReconcilePanel
          caseId={frame.caseId}
          provider={provider}
          readOnly={readOnly}
          onOpenDocument={props.onOpenDocument}
        />
      ) : null}
      <DocketHeader
        docket={docket}
        provider={provider}
        readOnly={readOnly}
        loading={frame.loading}
        halted={frame.health === "halted"}
        onRefresh={frame.pressRefresh}
      />
      {health ? (
        <p role="status" className="rounded-md bg-bg-muted px-3 py-2 text-xs text-ink-700">
          {health}
        </p>
      ) : null}
      {box ? (
        <section className="flex items-start gap-3 rounded-lg border border-hairline-pane bg-paper p-3 text-sm">
          {box.spinning ? (
            <Loader2
              aria-hidden="true"
              className="mt-0.5 h-4 w-4 shrink-0 animate-spin text-accent"
            />
          ) : null}
          <div>
            <p className="font-semibold text-ink-900">{box.heading}</p>
            <p className="mt-0.5 text-ink-700">{box.body}</p>
          </div>
        </section>
      ) : null}
      <dl className="grid grid-cols-2 gap-2 sm:grid-cols-5">
        {TILES.map(([label, field]) => (
          <div key={field} className="rounded-lg border border-paper-border bg-paper px-3 py-2">
            <dt className="text-[11px] font-medium uppercase tracking-wide text-ink-500">
              {label}
            </dt>
            <dd className="font-display text-lg font-semibold text-ink-900">{counts[field]}</dd>
          </div>
        ))}
      </dl>
      {docket.schema_ready === true && !mirrorHidden ? (
        <MirrorSummary docket={docket} provider={provider} onDismiss={hideMirror} />
      ) : null}
      {docket.schema_ready === false ? (
        <EmptyState
          title="Mirror schema pending"
          text={`The docket surface is live, but the ${provider} mirror tables still need to be applied before rows can sync.`}
        />
      ) : entries.length === 0 ? (
        <EmptyState
          title="Docket mirror ready"
          text="No mirrored docket rows have been stored for this case yet. Once the sync job runs, the full docket index will appear here before any document downloads are purchased."
        />
      ) : null}
      {frame.notice ? (
        <AcquisitionNotice
          notice={frame.notice}
          provider={provider}
          onDismiss={frame.dismissNotice}
        />
      ) : null}
      {sameIndex && !sameIndexHidden ? (
        <SameIndexNote docket={docket} provider={provider} onDismiss={hideSameIndex} />
      ) : null}
      {entries.length > 0 ? (
        <ul
          aria-label="Docket entries"
          className="rounded-xl border border-paper-border bg-paper shadow-sm"
        >
          {entries.map((entry) => (
            <DocketEntryRow
              key={entry.id}
              entry={entry}
              provider={provider}
              readOnly={readOnly}
              inFlight={frame.inFlightEntryId === entry.id}
              onAcquire={frame.pressAcquire}
              onOpenDocument={props.onOpenDocument}
            />
          ))}
        </ul>
      ) : null}
    </div>
  );

  return (
    <div className="flex flex-col gap-4 lg:flex-row lg:items-start">
      {viewerId !== null && reading ? null : list}
      {viewerId !== null ? (
        <DocumentViewerPanel
          documentId={viewerId}
          doc={viewerDoc}
          citation={props.selectedDocument?.citation ?? null}
          reading={reading}
          onReading={setReading}
          onClose={props.onCloseDocument}
        />
      ) : null}
      {frame.confirmEntry ? (
        <AcquireConfirmDialog
          entry={frame.confirmEntry}
          provider={provider}
          busy={frame.inFlightEntryId !== null}
          onCancel={frame.cancelAcquire}
          onConfirm={frame.confirmAcquire}
        />
      ) : null}
    </div>
  );
}

function EmptyState({ title, text }: { title: string; text: string }) {
  return (
    <div className="rounded-xl border border-dashed border-paper-border-strong bg-bg-muted p-6 text-center">
      <p className="font-display font-semibold text-ink-900">{title}</p>
      <p className="mt-1 text-sm text-ink-600">{text}</p>
    </div>
  );
}
