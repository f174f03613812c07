import { memo } from "react";
import type { CaseListRecord } from "@/cases/portfolio";
import type { StagedIntake } from "../../api/staging";
import { reassignCaseName } from "../../utils/caseLabels";
import { stagingStatusTone, type StagingTone } from "../../utils/reviewQueue";
import { ConfidenceBar } from "./ConfidenceBar";

const TONES: Record<StagingTone, string> = {
  warning: "bg-partial/10 text-partial",
  success: "bg-granted/10 text-granted",
  failure: "bg-denied-faint text-denied",
  neutral: "bg-bg-muted text-ink-700",
};

export const ROW_BUTTON =
  "rounded-md border border-paper-border-strong px-2 py-0.5 text-xs font-medium text-ink-800 hover:bg-bg-hover disabled:opacity-60";

function createdText(value: string | null | undefined): string {
  if (!value) return "—";
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return "—";
  return date.toLocaleString(undefined, {
    month: "short",
    day: "numeric",
    hour: "2-digit",
    minute: "2-digit",
  });
}

export interface HoldRowProps {
  row: StagedIntake;
  selected: boolean;
  busy: boolean;
  /** The first press on Reject armed it; the next press on this row sends it. */
  rejectArmed: boolean;
  /** The chosen case (decimal text, "" for none) while this row's reassign selector is open. */
  reassignChoice: string | null;
  cases: readonly CaseListRecord[];
  onSelect: (intakeId: number, on: boolean) => void;
  onApprove: (intakeId: number) => void;
  onReject: (intakeId: number) => void;
  onOpenReassign: (intakeId: number) => void;
  onChooseCase: (choice: string) => void;
  onConfirmReassign: (intakeId: number) => void;
  onCancelReassign: () => void;
}

/** One held file. Memoised: a refetch that keeps the row object renders nothing here. */
export const HoldRow = memo(function HoldRow(props: HoldRowProps) {
  const { row, busy, reassignChoice } = props;
  const id = row.intake_id;
  const name = row.filename || `Intake #${id}`;
  const status = row.staging_status ?? "";
  return (
    <tr className="border-b border-hairline-row last:border-b-0">
      <td className="py-2 pr-2">
        <input
          type="checkbox"
          aria-label={`Select ${row.filename || `intake #${id}`}`}
          checked={props.selected}
          onChange={(e) => props.onSelect(id, e.target.checked)}
        />
      </td>
      <td className="py-2 pr-3 font-medium text-ink-900">{name}</td>
      <td className="py-2 pr-3">
        <span
          className={`rounded px-1.5 py-0.5 text-xs font-medium ${TONES[stagingStatusTone(status)]}`}
        >
          {status || "—"}
        </span>
      </td>
      <td className="py-2 pr-3">
        {typeof row.confidence === "number" ? (
          <ConfidenceBar value={row.confidence} label={`Case match for ${name}`} />
        ) : (
          "—"
        )}
      </td>
      <td className="py-2 pr-3 whitespace-nowrap text-ink-700">{createdText(row.created_at)}</td>
      <td className="py-2">
        {reassignChoice !== null ? (
          <div className="flex flex-wrap items-center gap-1.5">
            <select
              aria-label="Reassign to case"
              className="max-w-52 rounded-md border border-hairline-input bg-bg px-2 py-0.5 text-xs"
              value={reassignChoice}
              onChange={(e) => props.onChooseCase(e.target.value)}
            >
              <option value="">Select case…</option>
              {props.cases.map((c) => (
                <option key={c.id} value={String(c.id)}>
                  {reassignCaseName(c)}
                </option>
              ))}
            </select>
            <button
              type="button"
              className={ROW_BUTTON}
              disabled={!reassignChoice || busy}
              onClick={() => props.onConfirmReassign(id)}
            >
              Confirm
            </button>
            <button type="button" className={ROW_BUTTON} onClick={props.onCancelReassign}>
              Cancel
            </button>
          </div>
        ) : (
          <div className="flex flex-wrap gap-1.5">
            <button
              type="button"
              className={ROW_BUTTON}
              disabled={busy}
              onClick={() => props.onApprove(id)}
            >
              Approve
            </button>
            <button
              type="button"
              className={ROW_BUTTON}
              disabled={busy}
              onClick={() => props.onOpenReassign(id)}
            >
              Reassign
            </button>
            <button
              type="button"
              className={ROW_BUTTON}
              disabled={busy}
              onClick={() => props.onReject(id)}
            >
              {props.rejectArmed ? "Confirm reject" : "Reject"}
            </button>
          </div>
        )}
      </td>
    </tr>
  );
});
