import { X } from "lucide-react";
import { useEffect, useId } from "react";
import { numericDate } from "../../utils/format";
import { acquisitionMode, entryTitle } from "../../utils/docket/entries";
import type { DocketEntry } from "../../utils/docket/types";
import { buttonClass, primaryButtonClass } from "../Card";

export interface AcquireConfirmDialogProps {
  entry: DocketEntry;
  provider: string;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

/** Confirms one acquisition: a download the provider holds, or a retrieval from the court. */
export function AcquireConfirmDialog({
  entry,
  provider,
  busy,
  onCancel,
  onConfirm,
}: AcquireConfirmDialogProps) {
  const titleId = useId();
  const order = acquisitionMode(entry) === "order";
  const title = entryTitle(entry);
  const description = entry.document_description;
  const filed = numericDate(entry.document_filed_date);
  const close = () => {
    if (!busy) onCancel();
  };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape" && !busy) onCancel();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [busy, onCancel]);
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/30 p-4"
      onClick={close}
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
            {order ? `Request ${provider} document?` : `Acquire ${provider} document?`}
          </h2>
          <button
            type="button"
            aria-label="Close"
            disabled={busy}
            onClick={close}
            className="text-ink-600 disabled:opacity-50"
          >
            <X aria-hidden="true" className="h-4 w-4" />
          </button>
        </div>
        <p className="mt-2 text-sm text-ink-700">
          {order
            ? `${provider} needs to fetch this document from the court before Tarsel can ingest it.`
            : `This document is already in ${provider}’s library and can be downloaded now.`}
        </p>
        <div className="mt-3 rounded-lg border border-hairline-pane bg-bg-muted p-3 text-sm">
          <p className="font-medium text-ink-900">{title}</p>
          {description && description !== title ? (
            <p className="mt-0.5 text-ink-600">{description}</p>
          ) : null}
          {filed || entry.source_caption ? (
            <p className="mt-1 text-xs text-ink-500">
              {[filed, entry.source_caption].filter(Boolean).join(" · ")}
            </p>
          ) : null}
        </div>
        <p className="mt-3 text-sm text-ink-700">
          Tarsel will store the PDF, link it to this docket row, and run it through the normal
          document intelligence path.
        </p>
        {order ? (
          <p className="mt-2 text-sm text-ink-700">
            Court retrieval can take several minutes or longer. Tarsel will continue even if you
            close this page.
          </p>
        ) : null}
        <div className="mt-4 flex justify-end gap-2">
          <button type="button" className={buttonClass} disabled={busy} onClick={close} autoFocus>
            Cancel
          </button>
          <button type="button" className={primaryButtonClass} disabled={busy} onClick={onConfirm}>
            {busy ? "Working…" : order ? "Request document" : "Acquire document"}
          </button>
        </div>
      </div>
    </div>
  );
}
