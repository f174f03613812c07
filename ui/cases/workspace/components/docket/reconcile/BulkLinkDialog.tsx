import { X } from "lucide-react";
import { useEffect, useId } from "react";
import { plural } from "../../../utils/docket/reconcile";
import { buttonClass, primaryButtonClass } from "../../Card";

/** Confirms linking every unlinked candidate; closes on the x, a click outside, or Escape. */
export function BulkLinkDialog({
  count,
  onCancel,
  onConfirm,
}: {
  count: number;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const titleId = useId();
  const entries = plural(count, "entry", "entries");
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onCancel();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onCancel]);
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/30 p-4"
      onClick={onCancel}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="w-full max-w-md rounded-xl border border-paper-border bg-paper p-5 shadow-xl"
        onClick={(e) => e.stopPropagation()}
      >
        <div className="flex items-start justify-between gap-3">
          <h2 id={titleId} className="font-display text-base font-semibold text-ink-900">
            {`Link all ${count} docket entries?`}
          </h2>
          <button type="button" aria-label="Close" onClick={onCancel} className="text-ink-600">
            <X aria-hidden="true" className="h-4 w-4" />
          </button>
        </div>
        <p className="mt-2 text-sm text-ink-700">
          Every match has corroborating evidence, but this is a bulk action.
        </p>
        <p className="mt-2 text-sm text-ink-700">
          {`This links ${entries} one at a time and can take a while on a large docket. Entries can only be unlinked individually afterward — there is no bulk undo.`}
        </p>
        <div className="mt-4 flex justify-end gap-2">
          <button type="button" className={buttonClass} onClick={onCancel} autoFocus>
            Cancel
          </button>
          <button type="button" className={primaryButtonClass} onClick={onConfirm}>
            {`Link ${entries}`}
          </button>
        </div>
      </div>
    </div>
  );
}
