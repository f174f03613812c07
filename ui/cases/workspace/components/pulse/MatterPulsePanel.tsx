import { FileText, Layers, RefreshCw } from "lucide-react";
import { parseDate, shortDate } from "@/cases/workspace/utils/format";
import type {
  CasePulse,
  PulseChange,
  PulseProjection,
  PulseSnapshot,
} from "@/cases/workspace/utils/refresh/pulse";
import { buttonClass, Card } from "../Card";
import { usePulseLoader } from "../refresh/usePulseLoader";

const KIND_LABEL: Record<string, string> = {
  document_added: "Document",
  snapshot_created: "Snapshot",
  snapshot_stale: "Snapshot stale",
  classification_promoted: "Classification",
};

const dateText = (value: unknown) => {
  const date = parseDate(value);
  return date ? shortDate(date) : null;
};

function Chip({ stale }: { stale: boolean }) {
  return (
    <span
      className={`rounded px-1.5 py-0.5 text-[11px] font-semibold ${
        stale ? "bg-partial/10 text-partial" : "bg-granted/10 text-granted"
      }`}
    >
      {stale ? "Stale" : "Current"}
    </span>
  );
}

function SnapshotBlock({ snapshot }: { snapshot: PulseSnapshot }) {
  let body;
  if (!snapshot.available) body = <p>Snapshot store not active in this environment.</p>;
  else if (!snapshot.has_snapshot) body = <p>No application snapshot yet.</p>;
  else {
    const built = dateText(snapshot.created_at);
    body = (
      <>
        <p className="flex flex-wrap items-center gap-2">
          <Chip stale={Boolean(snapshot.is_stale)} />
          <span className="font-medium text-ink-900">{`v${snapshot.version ?? ""}`}</span>
          {built ? <span>{`built ${built}`}</span> : null}
        </p>
        {snapshot.is_stale ? (
          <p className="mt-1 [overflow-wrap:anywhere]">
            {snapshot.stale_reason || "Marked stale by newer case material."}
          </p>
        ) : null}
      </>
    );
  }
  return (
    <div className="rounded-lg border border-hairline-pane p-3 text-xs text-ink-600">
      <h3 className="mb-1.5 font-semibold text-ink-900">Application snapshot</h3>
      {body}
    </div>
  );
}

function ProjectionBlock({ projection }: { projection: PulseProjection }) {
  const rows = typeof projection.rows === "number" ? projection.rows : 0;
  const built = dateText(projection.last_built_at);
  const evidence = projection.stale ? dateText(projection.latest_assertion_at) : null;
  return (
    <div className="rounded-lg border border-hairline-pane p-3 text-xs text-ink-600">
      <h3 className="mb-1.5 font-semibold text-ink-900">
        {(projection.projection ?? "").replace(/_/g, " ")}
      </h3>
      {rows > 0 ? (
        <p className="flex flex-wrap items-center gap-2">
          <Chip stale={Boolean(projection.stale)} />
          <span>
            {`${rows} ${rows === 1 ? "row" : "rows"}`}
            {built ? ` · built ${built}` : ""}
            {evidence ? ` · evidence updated ${evidence}` : ""}
          </span>
        </p>
      ) : (
        <p>Not built for this case.</p>
      )}
    </div>
  );
}

function ChangeLine({
  change,
  onOpenDocument,
  onOpenModules,
}: {
  change: PulseChange;
  onOpenDocument: (id: number) => void;
  onOpenModules: () => void;
}) {
  const Icon = change.kind === "document_added" ? FileText : Layers;
  const kind = change.kind ?? "";
  const at = dateText(change.at);
  const content = (
    <>
      <Icon aria-hidden="true" className="h-3.5 w-3.5 shrink-0 text-ink-500" />
      <span className="font-medium text-ink-900">{KIND_LABEL[kind] ?? kind}</span>
      {change.label ? <span className="min-w-0 truncate">{change.label}</span> : null}
      {at ? <span className="ml-auto shrink-0 text-ink-500">{at}</span> : null}
    </>
  );
  const line = "flex w-full items-center gap-2 rounded px-1.5 py-1 text-left text-xs text-ink-600";
  const docId = change.document_id;
  if (typeof docId === "number" && Number.isSafeInteger(docId) && docId > 0) {
    return (
      <button
        type="button"
        className={`${line} hover:bg-bg-hover`}
        onClick={() => onOpenDocument(docId)}
      >
        {content}
      </button>
    );
  }
  if (change.snapshot_id !== undefined && change.snapshot_id !== null) {
    return (
      <button type="button" className={`${line} hover:bg-bg-hover`} onClick={onOpenModules}>
        {content}
      </button>
    );
  }
  return <div className={line}>{content}</div>;
}

function PulseBody({
  pulse,
  onOpenDocument,
  onOpenModules,
}: {
  pulse: CasePulse;
  onOpenDocument: (id: number) => void;
  onOpenModules: () => void;
}) {
  const projections = Array.isArray(pulse.projection_freshness) ? pulse.projection_freshness : [];
  const changes = Array.isArray(pulse.recent_changes) ? pulse.recent_changes : [];
  return (
    <div className="flex flex-col gap-3">
      <div className="grid grid-cols-[repeat(auto-fill,minmax(13rem,1fr))] gap-2">
        <SnapshotBlock snapshot={pulse.snapshot ?? {}} />
        {projections.map((p, i) => (
          <ProjectionBlock key={`${p.projection ?? ""}-${i}`} projection={p} />
        ))}
      </div>
      <div>
        <h3 className="mb-1 text-xs font-semibold text-ink-900">Recent changes</h3>
        {changes.length === 0 ? (
          <p className="text-xs text-ink-600">No recent changes recorded.</p>
        ) : (
          <ul className="flex flex-col">
            {changes.map((c, i) => (
              <li key={i}>
                <ChangeLine
                  change={c}
                  onOpenDocument={onOpenDocument}
                  onOpenModules={onOpenModules}
                />
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}

/** The case's matter pulse at the top of the Overview; reloads itself once per change. */
export function MatterPulsePanel({
  caseId,
  onOpenDocument,
  onOpenModules,
}: {
  caseId: number;
  onOpenDocument: (id: number) => void;
  onOpenModules: () => void;
}) {
  const { pulse, state, reload } = usePulseLoader(caseId, { followRefresh: true });
  return (
    <Card
      title="Matter Pulse"
      action={
        <button
          type="button"
          aria-label="Refresh matter pulse"
          onClick={reload}
          className={buttonClass}
        >
          <RefreshCw aria-hidden="true" className="h-3.5 w-3.5" />
          Refresh
        </button>
      }
    >
      {state === "loading" ? (
        <p role="status" className="text-xs text-ink-600">
          Loading pulse…
        </p>
      ) : state === "error" || !pulse ? (
        <p className="text-xs text-ink-600">
          Matter pulse is unavailable right now. The rest of the case is unaffected.
        </p>
      ) : (
        <PulseBody pulse={pulse} onOpenDocument={onOpenDocument} onOpenModules={onOpenModules} />
      )}
    </Card>
  );
}
