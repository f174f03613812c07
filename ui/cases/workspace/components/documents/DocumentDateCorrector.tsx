import { useEffect, useId, useRef, useState } from "react";
import { useUpdateDocumentDate } from "@/cases/workspace/api/documentDate";
import { buttonClass, fieldClass, primaryButtonClass } from "../Card";

export const DATE_UNAVAILABLE =
  "Date correction isn’t available yet. The document was not changed.";
const SAVE_FAILED = "Could not save the date";

/** Today as YYYY-MM-DD on the user's calendar: the latest date the field offers. */
function localToday(): string {
  const now = new Date();
  const mm = String(now.getMonth() + 1).padStart(2, "0");
  const dd = String(now.getDate()).padStart(2, "0");
  return `${now.getFullYear()}-${mm}-${dd}`;
}

export interface DocumentDateCorrectorProps {
  caseId: number;
  documentId: number;
  /** The date the row shows now (YYYY-MM-DD), or null. */
  currentDate: string | null;
  onSaved: (date: string) => void;
  /** Closes the editor; focus goes back to the row's date button. */
  onClose: () => void;
}

/** A small editor under a document row that sets or corrects its document date. */
export function DocumentDateCorrector({
  caseId,
  documentId,
  currentDate,
  onSaved,
  onClose,
}: DocumentDateCorrectorProps) {
  const titleId = useId();
  const [date, setDate] = useState(currentDate?.slice(0, 10) ?? "");
  const [error, setError] = useState<string | null>(null);
  const [unavailable, setUnavailable] = useState(false);
  const save = useUpdateDocumentDate(caseId);
  const fieldRef = useRef<HTMLInputElement>(null);
  const closeRef = useRef<HTMLButtonElement>(null);

  useEffect(() => fieldRef.current?.focus(), []);
  useEffect(() => {
    if (unavailable) closeRef.current?.focus();
  }, [unavailable]);

  const submit = async () => {
    if (date === "" || save.isPending) return;
    setError(null);
    try {
      await save.mutateAsync({ documentId, date });
      onSaved(date);
    } catch (e) {
      const status = (e as { status?: unknown } | null)?.status;
      if (status === 404) setUnavailable(true);
      else setError(e instanceof Error && e.message ? e.message : SAVE_FAILED);
    }
  };

  return (
    <div
      role="dialog"
      aria-label="Correct document date"
      aria-describedby={titleId}
      onKeyDown={(e) => {
        if (e.key === "Escape") {
          e.stopPropagation();
          onClose();
        }
      }}
      className="mt-2 ml-7 flex max-w-md flex-col gap-2 rounded-lg border border-paper-border-strong bg-paper p-3 shadow-sm"
    >
      <p id={titleId} className="text-xs font-semibold text-ink-900">
        Document date
      </p>
      {unavailable ? (
        <>
          <p role="alert" className="text-xs text-ink-700">
            {DATE_UNAVAILABLE}
          </p>
          <div>
            <button ref={closeRef} type="button" onClick={onClose} className={buttonClass}>
              Close
            </button>
          </div>
        </>
      ) : (
        <form
          className="flex flex-wrap items-center gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            void submit();
          }}
        >
          <input
            ref={fieldRef}
            type="date"
            aria-label="Document date"
            value={date}
            max={localToday()}
            onChange={(e) => setDate(e.target.value)}
            className={fieldClass}
          />
          <button type="button" onClick={onClose} className={buttonClass}>
            Cancel
          </button>
          <button
            type="submit"
            disabled={date === "" || save.isPending}
            className={primaryButtonClass}
          >
            {save.isPending ? "Saving…" : "Save date"}
          </button>
          {error !== null ? (
            <p role="alert" className="w-full text-xs text-denied">
              {error}
            </p>
          ) : null}
        </form>
      )}
    </div>
  );
}
