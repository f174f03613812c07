import { useCallback, useRef, useState } from "react";
import { useCaseList, type CaseListRecord } from "@/cases/portfolio";
import {
  useBulkRejectStaged,
  useStagingDecision,
  useStagingQueue,
  type StagingDecision,
} from "../../api/staging";
import { selectedCaseId } from "../../utils/intakeRun";
import { bulkRejectOutcome, failureOutcome } from "../../utils/reviewQueue";
import { ActionFeedback, type ActionOutcome } from "../ActionFeedback";
import { HoldRow } from "./HoldRow";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const NO_CASES: readonly CaseListRecord[] = [];

/** The busy marker: the row whose action runs, or the bulk reject. */
type Busy = number | "bulk" | null;

const VERB: Record<StagingDecision["action"], string> = {
  approve: "Approve",
  reject: "Reject",
  reassign: "Reassign",
};

function successText(decision: StagingDecision): string {
  const id = decision.intakeId;
  if (decision.action === "approve") return `Intake #${id} approved and filed to its case.`;
  if (decision.action === "reject") return `Intake #${id} rejected.`;
  return `Intake #${id} reassigned to case #${decision.caseId} and filed.`;
}

/** Files held for a person's decision: approve, reject (one or a selection) or reassign. */
export function IntakeHoldsPanel() {
  const staging = useStagingQueue();
  const cases = useCaseList();
  const decide = useStagingDecision();
  const bulkReject = useBulkRejectStaged();
  const [feedback, setFeedback] = useState<ActionOutcome>(null);
  const [busy, setBusy] = useState<Busy>(null);
  const busyRef = useRef<Busy>(null);
  const [selection, setSelection] = useState<ReadonlySet<number>>(new Set());
  const [reassign, setReassign] = useState<{ intakeId: number; choice: string } | null>(null);
  // Rejecting discards files unprocessed: the first press arms, the second on the same target sends.
  const [armed, setArmed] = useState<Busy>(null);
  const armedRef = useRef<Busy>(null);
  const arm = useCallback((target: Busy) => {
    armedRef.current = target;
    setArmed(target);
  }, []);

  const mark = (value: Busy) => {
    busyRef.current = value;
    setBusy(value);
  };

  // The row callbacks keep one identity for the panel's life so that memoised rows stay put.
  const latest = useRef({ decide, reassign });
  latest.current = { decide, reassign };

  const run = useCallback(async (decision: StagingDecision) => {
    if (busyRef.current !== null) return;
    armedRef.current = null;
    setArmed(null);
    busyRef.current = decision.intakeId;
    setBusy(decision.intakeId);
    setFeedback(null);
    try {
      await latest.current.decide.mutateAsync(decision);
      setFeedback({ kind: "ok", text: successText(decision) });
      if (decision.action === "reassign") setReassign(null);
    } catch (error) {
      setFeedback(
        failureOutcome(`${VERB[decision.action]} failed for intake #${decision.intakeId}: `, error),
      );
    } finally {
      busyRef.current = null;
      setBusy(null);
    }
  }, []);

  const onApprove = useCallback(
    (intakeId: number) => void run({ action: "approve", intakeId }),
    [run],
  );
  const onReject = useCallback(
    (intakeId: number) => {
      if (armedRef.current !== intakeId) arm(intakeId);
      else void run({ action: "reject", intakeId });
    },
    [arm, run],
  );
  const onOpenReassign = useCallback(
    (intakeId: number) => setReassign({ intakeId, choice: "" }),
    [],
  );
  const onChooseCase = useCallback(
    (choice: string) => setReassign((current) => (current ? { ...current, choice } : current)),
    [],
  );
  const onCancelReassign = useCallback(() => setReassign(null), []);
  const onConfirmReassign = useCallback(
    (intakeId: number) => {
      const caseId = selectedCaseId(latest.current.reassign?.choice ?? "");
      if (caseId !== null) void run({ action: "reassign", intakeId, caseId });
    },
    [run],
  );
  const onSelect = useCallback((intakeId: number, on: boolean) => {
    setSelection((current) => {
      const next = new Set(current);
      if (on) next.add(intakeId);
      else next.delete(intakeId);
      return next;
    });
  }, []);

  if (staging.isPending) return <p className="text-sm text-ink-600">Loading staging queue…</p>;
  if (staging.isError) {
    return (
      <p role="alert" className="text-sm text-denied">
        Error: {messageOf(staging.error)}
      </p>
    );
  }
  const rows = staging.data;
  if (rows.length === 0) {
    return (
      <div className="flex flex-col gap-2">
        <ActionFeedback feedback={feedback} />
        <p className="text-sm text-ink-600">No files staged for review</p>
      </div>
    );
  }

  const visibleIds = rows.map((r) => r.intake_id);
  const chosen = visibleIds.filter((id) => selection.has(id));
  const allChosen = chosen.length === rows.length;

  const startBulkReject = async () => {
    if (busyRef.current !== null || chosen.length === 0) return;
    if (armedRef.current !== "bulk") {
      arm("bulk");
      return;
    }
    arm(null);
    mark("bulk");
    setFeedback(null);
    try {
      const result = await bulkReject.mutateAsync(chosen);
      setFeedback(bulkRejectOutcome(result.total, result.failures));
      setSelection(new Set());
    } finally {
      mark(null);
    }
  };

  return (
    <div className="flex flex-col gap-3 text-sm text-ink-800">
      <ActionFeedback feedback={feedback} />
      <p className="text-ink-600">
        Files here were uploaded in batch and are awaiting your decision.{" "}
        <strong className="text-partial">Pending</strong> means not yet reviewed;{" "}
        <strong className="text-granted">Approved</strong> files are filed to their case and
        processed; <strong className="text-denied">Rejected</strong> files are discarded and never
        processed. Files with no case match (no confidence shown) cannot be approved directly — use{" "}
        <strong className="text-accent">Reassign</strong> to file them to a case.
      </p>
      {chosen.length > 0 ? (
        <div className="flex items-center gap-3 rounded-md bg-bg-muted px-3 py-1.5">
          <span>
            {chosen.length} {chosen.length === 1 ? "file selected" : "files selected"}
          </span>
          <button
            type="button"
            className="rounded-md bg-denied px-3 py-1 text-xs font-medium text-white disabled:opacity-60"
            disabled={busy === "bulk"}
            onClick={() => void startBulkReject()}
          >
            {busy === "bulk"
              ? "Rejecting…"
              : armed === "bulk"
                ? `Confirm reject (${chosen.length})`
                : `Reject selected (${chosen.length})`}
          </button>
        </div>
      ) : null}
      <table className="w-full text-left">
        <thead className="text-xs text-ink-600">
          <tr className="border-b border-hairline-row">
            <th className="w-6 py-1 pr-2 font-medium">
              <input
                type="checkbox"
                aria-label="Select all staged files"
                checked={allChosen}
                onChange={(e) => setSelection(e.target.checked ? new Set(visibleIds) : new Set())}
              />
            </th>
            <th className="py-1 pr-3 font-medium">Filename</th>
            <th className="py-1 pr-3 font-medium">Status</th>
            <th className="py-1 pr-3 font-medium">Confidence</th>
            <th className="py-1 pr-3 font-medium">Created</th>
            <th className="py-1 font-medium">Actions</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <HoldRow
              key={row.intake_id}
              row={row}
              selected={selection.has(row.intake_id)}
              busy={busy === row.intake_id}
              rejectArmed={armed === row.intake_id}
              reassignChoice={reassign?.intakeId === row.intake_id ? reassign.choice : null}
              cases={cases.data ?? NO_CASES}
              onSelect={onSelect}
              onApprove={onApprove}
              onReject={onReject}
              onOpenReassign={onOpenReassign}
              onChooseCase={onChooseCase}
              onConfirmReassign={onConfirmReassign}
              onCancelReassign={onCancelReassign}
            />
          ))}
        </tbody>
      </table>
      <p className="text-xs text-ink-500">Auto-refreshing every 10 seconds</p>
    </div>
  );
}
