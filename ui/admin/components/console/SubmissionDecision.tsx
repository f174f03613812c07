import { useRef, useState } from "react";
import { toast } from "sonner";
import type { CaseListRecord } from "@/cases/portfolio";
import {
  useApproveSubmission,
  useRejectSubmission,
  type AdminSubmission,
} from "../../api/submissions";
import { approvalNotice, STATUS_CLASS, targetCaseName } from "../../utils/submissionReview";
import { BUTTON, PRIMARY } from "./Section";

/** A warning about a processing run that did not start stays this long. */
export const BATCH_WARNING_MS = 12_000;

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The decision cell of one submission: approve onto a case, or return it with a reason. */
export function SubmissionDecision({
  submission,
  cases,
}: {
  submission: AdminSubmission;
  cases: readonly CaseListRecord[];
}) {
  const approve = useApproveSubmission();
  const reject = useRejectSubmission();
  const [open, setOpen] = useState<"approve" | "reject" | null>(null);
  const [target, setTarget] = useState("new");
  const [reason, setReason] = useState("");
  // Holds off a second confirm that lands before the disabled state is drawn.
  const sending = useRef(false);
  const busy = approve.isPending || reject.isPending;

  if (submission.status !== "submitted") {
    const status = submission.status ?? "";
    return (
      <span className={`text-xs font-semibold ${STATUS_CLASS[status] ?? "text-ink-600"}`}>
        {status.toUpperCase()}
        {status === "approved" && typeof submission.case_id === "number"
          ? ` → TAR-${submission.case_id}`
          : null}
        {status === "rejected" && submission.reject_reason ? (
          <span className="block font-normal text-ink-600">{submission.reject_reason}</span>
        ) : null}
      </span>
    );
  }

  const confirmApprove = async () => {
    if (sending.current) return;
    sending.current = true;
    try {
      const caseId = target === "new" ? null : Number(target);
      const result = await approve.mutateAsync({ submission, caseId });
      const notice = approvalNotice(result);
      if (notice.tone === "warning") toast.warning(notice.text, { duration: BATCH_WARNING_MS });
      else toast.success(notice.text);
      setOpen(null);
    } catch (error) {
      toast.error(`Could not approve: ${messageOf(error)}`);
    } finally {
      sending.current = false;
    }
  };

  const confirmReject = async () => {
    const trimmed = reason.trim();
    if (sending.current || trimmed === "") return;
    sending.current = true;
    try {
      await reject.mutateAsync({ submission, reason: trimmed });
      toast.success("Rejected — the reason is visible to the client on their submission.");
      setOpen(null);
      setReason("");
    } catch (error) {
      toast.error(`Could not reject: ${messageOf(error)}`);
    } finally {
      sending.current = false;
    }
  };

  if (open === "approve") {
    return (
      <div className="flex flex-col gap-1.5">
        <label className="flex flex-col gap-1 text-xs text-ink-700">
          Approval target
          <select
            value={target}
            onChange={(event) => setTarget(event.target.value)}
            className="rounded-md border border-hairline-input bg-bg px-2 py-1 text-sm text-ink-900"
          >
            <option value="new">
              New case{submission.case_caption ? ` — ${submission.case_caption}` : ""}
            </option>
            {cases.map((c) => (
              <option key={c.id} value={String(c.id)}>
                {targetCaseName(c)}
              </option>
            ))}
          </select>
        </label>
        <div className="flex gap-1.5">
          <button
            type="button"
            className={PRIMARY}
            disabled={busy}
            onClick={() => void confirmApprove()}
          >
            Confirm approve
          </button>
          <button type="button" className={BUTTON} disabled={busy} onClick={() => setOpen(null)}>
            Cancel
          </button>
        </div>
      </div>
    );
  }

  if (open === "reject") {
    return (
      <div className="flex flex-col gap-1.5">
        <textarea
          aria-label="Reject reason"
          placeholder="Reason (the client sees this)"
          value={reason}
          onChange={(event) => setReason(event.target.value)}
          rows={2}
          className="rounded-md border border-hairline-input bg-bg px-2 py-1 text-sm text-ink-900 placeholder:text-ink-500"
        />
        <div className="flex gap-1.5">
          <button
            type="button"
            className={PRIMARY}
            disabled={busy || reason.trim() === ""}
            onClick={() => void confirmReject()}
          >
            Confirm reject
          </button>
          <button type="button" className={BUTTON} disabled={busy} onClick={() => setOpen(null)}>
            Cancel
          </button>
        </div>
      </div>
    );
  }

  return (
    <div className="flex gap-1.5">
      <button type="button" className={PRIMARY} onClick={() => setOpen("approve")}>
        Approve
      </button>
      <button type="button" className={BUTTON} onClick={() => setOpen("reject")}>
        Reject
      </button>
    </div>
  );
}
