import { SiloPicker } from "@/chat";
import type { CaseRecord } from "@/cases/workspace/utils/caseRecord";
import { parseDate, shortDate } from "@/cases/workspace/utils/format";
import { buttonClass, primaryButtonClass } from "../Card";

/** The state of the case's intelligence jobs as the page holds it. */
export interface IntelligenceFlags {
  /** An update or a briefing job runs. */
  busy: boolean;
  /** An update runs. */
  updating: boolean;
  /** The last update did not start. */
  failed: boolean;
}

export const IDLE_INTELLIGENCE: IntelligenceFlags = { busy: false, updating: false, failed: false };

function updateLabel(flags: IntelligenceFlags): string {
  if (flags.updating) return "Updating intelligence…";
  if (flags.busy) return "Case processing in progress";
  if (flags.failed) return "Retry intelligence";
  return "Update intelligence";
}

/** What the case's intelligence holds, and the lever to update it. */
export function IntelligenceSummary({
  record,
  readOnly,
  flags,
  onStartUpdate,
  onOpenDefense,
}: {
  record: CaseRecord;
  readOnly: boolean;
  flags: IntelligenceFlags;
  /** Absent while this build cannot start an update. */
  onStartUpdate?: () => void;
  onOpenDefense: () => void;
}) {
  const intel = record.document_intelligence;
  const count =
    typeof intel?.count === "number" && Number.isFinite(intel.count) ? intel.count : null;
  const analyzed = parseDate(intel?.last_analyzed_at) ?? parseDate(intel?.updated_at);
  const hasBriefing = Boolean(record.case_briefing);

  const alert = flags.failed ? (
    <p role="alert" className="rounded-md bg-denied-faint px-3 py-2 text-xs text-denied">
      Intelligence could not be updated. Retry when the connection is ready.
    </p>
  ) : null;
  const updateButton =
    readOnly || !onStartUpdate ? null : (
      <button
        type="button"
        disabled={flags.busy}
        onClick={onStartUpdate}
        className={primaryButtonClass}
      >
        {updateLabel(flags)}
      </button>
    );

  if (count === null && !analyzed && !hasBriefing) {
    return (
      <div className="flex flex-col gap-3 text-sm">
        <p className="font-display font-semibold text-ink-900">No case intelligence yet</p>
        <p className="text-ink-600">
          {readOnly
            ? "Nothing has been analyzed for this case yet."
            : "Update intelligence after the case has processed documents. Nothing is inferred here from shadow results."}
        </p>
        {alert}
        {updateButton ? <div>{updateButton}</div> : null}
        <SiloPicker showStatus />
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-3 text-sm">
      <h3 className="font-display font-semibold text-ink-900">Current intelligence</h3>
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
        {count !== null ? (
          <>
            <dt className="text-ink-500">Documents analyzed</dt>
            <dd className="text-ink-900">{count.toLocaleString("en-US")}</dd>
          </>
        ) : null}
        <dt className="text-ink-500">Defense briefing</dt>
        <dd className="text-ink-900">{hasBriefing ? "Available" : "Not generated"}</dd>
        {analyzed ? (
          <>
            <dt className="text-ink-500">Last analyzed</dt>
            <dd className="text-ink-900">{shortDate(analyzed)}</dd>
          </>
        ) : null}
      </dl>
      <SiloPicker showStatus />
      {alert}
      <div className="flex flex-wrap gap-2">
        {hasBriefing ? (
          <button type="button" onClick={onOpenDefense} className={buttonClass}>
            Open Defense Brief
          </button>
        ) : null}
        {updateButton}
      </div>
    </div>
  );
}
