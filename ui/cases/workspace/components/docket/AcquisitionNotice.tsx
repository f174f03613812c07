import { AlertTriangle, CheckCircle2, Loader2 } from "lucide-react";
import { noticeText } from "../../utils/docket/notice";
import type { AcquisitionNotice as Notice } from "../../utils/docket/types";
import { buttonClass } from "../Card";

/** The one acquisition the page follows: working, stored, or failed. */
export function AcquisitionNotice({
  notice,
  provider,
  onDismiss,
}: {
  notice: Notice;
  provider: string;
  onDismiss: () => void;
}) {
  const { heading, body } = noticeText(notice, provider);
  const tone =
    notice.status === "error"
      ? "border-denied/30 bg-denied-soft"
      : notice.status === "complete"
        ? "border-granted/30 bg-granted/10"
        : "border-accent-soft-border bg-accent-wash";
  return (
    <div
      role={notice.status === "error" ? "alert" : "status"}
      className={`flex items-start gap-3 rounded-lg border p-3 text-sm ${tone}`}
    >
      {notice.status === "working" ? (
        <Loader2 aria-hidden="true" className="mt-0.5 h-4 w-4 shrink-0 animate-spin text-accent" />
      ) : notice.status === "complete" ? (
        <CheckCircle2 aria-hidden="true" className="mt-0.5 h-4 w-4 shrink-0 text-granted" />
      ) : (
        <AlertTriangle aria-hidden="true" className="mt-0.5 h-4 w-4 shrink-0 text-denied" />
      )}
      <div className="min-w-0 flex-1">
        <p className="font-semibold text-ink-900">{heading}</p>
        <p className="text-xs font-medium text-ink-700">{notice.title}</p>
        <p className="mt-1 text-ink-700">{body}</p>
      </div>
      {notice.status !== "working" ? (
        <button type="button" className={buttonClass} onClick={onDismiss}>
          Dismiss
        </button>
      ) : null}
    </div>
  );
}
