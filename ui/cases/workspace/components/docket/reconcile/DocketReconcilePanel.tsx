import { Loader2 } from "lucide-react";
import { numericDate, parseDate } from "../../../utils/format";
import { groupCandidates, plural, tierLabel } from "../../../utils/docket/reconcile";
import type { ReconcileCandidate } from "../../../utils/docket/types";
import { buttonClass, primaryButtonClass } from "../../Card";
import { BulkLinkDialog } from "./BulkLinkDialog";
import { useDocketReconcile } from "./useDocketReconcile";

export interface DocketReconcilePanelProps {
  caseId: number;
  provider: string;
  readOnly: boolean;
  onOpenDocument: (documentId: number) => void;
}

function filedDate(value: string | null | undefined): string {
  if (!value) return "Date unavailable";
  return parseDate(value) ? (numericDate(value) as string) : value;
}

const shell = "rounded-xl border border-paper-border bg-paper p-4 text-sm shadow-sm";

/** Docket rows that match a document already in the case, to link instead of buying. */
export function DocketReconcilePanel(props: DocketReconcilePanelProps) {
  if (props.readOnly) return null;
  return <ReconcileBody {...props} />;
}

function ReconcileBody({ caseId, provider, onOpenDocument }: DocketReconcilePanelProps) {
  const r = useDocketReconcile(caseId);
  const s = r.state;

  if (!s.loaded) {
    const n = s.knownCount ?? 0;
    return (
      <section className={`${shell} flex items-center justify-between gap-3`}>
        <p className="font-medium text-ink-900">Verified document links</p>
        <button type="button" className={buttonClass} onClick={r.load}>
          {n > 0
            ? `${plural(n, "candidate match", "candidate matches")} — review`
            : "Check verified links"}
        </button>
      </section>
    );
  }

  if (s.candidates.length === 0 && !s.loading) {
    return (
      <section className={`${shell} flex items-center justify-between gap-3`}>
        <p className={s.error ? "text-denied" : "text-ink-700"}>
          {s.error
            ? `Could not check links: ${s.error}`
            : "No unlinked docket rows match a document already in this case."}
        </p>
        <button type="button" className={buttonClass} onClick={r.load}>
          Re-check
        </button>
      </section>
    );
  }

  const groups = groupCandidates(s.candidates);
  const unlinked = s.candidates.filter((c) => !s.linked.has(c.docket_entry_id));
  const unlinkedGroups = groupCandidates(unlinked).length;
  const busyFor = (c: ReconcileCandidate) =>
    s.busy === "all" ||
    s.busy === `group-${c.document_id}` ||
    s.busy === String(c.docket_entry_id) ||
    s.busy === `decline-${c.docket_entry_id}`;

  return (
    <section className={shell} aria-label="Verified documents already in this case">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0 flex-1">
          <h2 className="flex items-center gap-2 font-display font-semibold text-ink-900">
            Verified documents already in this case
            {s.loading ? (
              <Loader2 aria-label="Loading" className="h-4 w-4 animate-spin text-accent" />
            ) : null}
          </h2>
          <p className="mt-1 text-xs text-ink-600">
            {`Every suggestion has corroborating source, docket-number, mirror, or filing-date evidence. Linking skips a duplicate ${provider} purchase — one document may cover several mirrored docket rows.`}
          </p>
        </div>
        {!s.loading && unlinked.length > 1 && unlinkedGroups > 1 ? (
          <button
            type="button"
            className={primaryButtonClass}
            disabled={s.busy === "all"}
            onClick={r.openConfirm}
          >
            {`Link all ${unlinked.length} verified`}
          </button>
        ) : null}
      </header>
      {s.error ? (
        <p role="alert" className="mt-3 rounded-md bg-denied-soft px-3 py-2 text-xs text-denied">
          {s.error}
        </p>
      ) : null}
      <div className="mt-3 flex flex-col gap-3">
        {groups.map((group) => {
          const open = group.rows.filter((c) => !s.linked.has(c.docket_entry_id));
          const groupBusy = s.busy === "all" || s.busy === `group-${group.documentId}`;
          return (
            <article key={group.documentId} className="rounded-lg border border-hairline-pane">
              <header className="flex flex-wrap items-center gap-2 border-b border-hairline-row px-3 py-2">
                <div className="min-w-0 flex-1">
                  <p className="text-xs font-medium text-ink-600">
                    {`Existing document #${group.documentId}`}
                    {group.rows.length > 1 ? ` · matches ${group.rows.length} docket rows` : ""}
                  </p>
                  <p className="font-medium text-ink-900">
                    {group.filename || group.type || "Untitled document"}
                  </p>
                  <p className="text-xs text-ink-500">
                    {filedDate(group.date)}
                    {group.type ? ` · ${group.type}` : ""}
                  </p>
                </div>
                <button
                  type="button"
                  className={buttonClass}
                  onClick={() => onOpenDocument(group.documentId)}
                >
                  Review
                </button>
                {open.length > 1 ? (
                  <button
                    type="button"
                    className={buttonClass}
                    disabled={groupBusy}
                    onClick={() => r.linkGroup(group.documentId, group.rows)}
                  >
                    {`Link all ${open.length} rows`}
                  </button>
                ) : null}
              </header>
              <ul>
                {group.rows.map((c) => {
                  const linked = s.linked.has(c.docket_entry_id);
                  const busy = busyFor(c);
                  return (
                    <li
                      key={c.candidate_key ?? `${c.docket_entry_id}-${c.document_id}`}
                      className="flex flex-wrap items-center gap-2 border-b border-hairline-row px-3 py-2 last:border-b-0"
                    >
                      <div className="min-w-0 flex-1">
                        <p className="text-ink-900">
                          {c.docket_title || "Untitled docket document"}
                        </p>
                        <p className="text-xs text-ink-600">
                          {c.docket_number !== null &&
                          c.docket_number !== undefined &&
                          c.docket_number !== ""
                            ? `NYSCEF document #${c.docket_number}`
                            : `Docket entry #${c.docket_entry_id}`}
                          {` · ${filedDate(c.docket_filed_date)}`}
                          {c.source_case_number ? ` · ${c.source_case_number}` : ""}
                        </p>
                        <p className="mt-0.5 text-xs text-ink-500">
                          <span className="font-medium text-ink-700">
                            {tierLabel(c.tier, provider)}
                          </span>
                          {(c.signals ?? []).map((signal, i) => (
                            <span key={i} className="ml-1">{`· ${signal}`}</span>
                          ))}
                        </p>
                      </div>
                      {linked ? (
                        <>
                          <span className="text-xs font-medium text-granted">Linked</span>
                          <button
                            type="button"
                            className={buttonClass}
                            disabled={busy}
                            onClick={() => r.unlink(c.docket_entry_id)}
                          >
                            Unlink
                          </button>
                        </>
                      ) : (
                        <>
                          <button
                            type="button"
                            className={buttonClass}
                            disabled={busy}
                            onClick={() => r.decline(c)}
                          >
                            Decline
                          </button>
                          <button
                            type="button"
                            className={primaryButtonClass}
                            disabled={busy}
                            onClick={() => r.link(c)}
                          >
                            Link
                          </button>
                        </>
                      )}
                    </li>
                  );
                })}
              </ul>
            </article>
          );
        })}
      </div>
      {s.confirmOpen ? (
        <BulkLinkDialog count={unlinked.length} onCancel={r.closeConfirm} onConfirm={r.linkAll} />
      ) : null}
    </section>
  );
}
