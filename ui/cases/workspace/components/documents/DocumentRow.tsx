import { CalendarDays } from "lucide-react";
import { memo, useEffect, useRef, type ReactNode } from "react";
import { needsReprocess } from "@/cases/workspace/utils/documents/badges";
import { documentDisplayName } from "@/cases/workspace/utils/documents/displayName";
import {
  docId,
  previewLabel,
  textOf,
  typeLabelOf,
  type DocumentRecord,
} from "@/cases/workspace/utils/documents/record";
import { numericDate } from "@/cases/workspace/utils/format";
import { DocumentDateCorrector } from "./DocumentDateCorrector";
import { ProcessingBadges } from "./ProcessingBadges";
import { ReprocessButton } from "./ReprocessButton";

export interface DocumentRowProps {
  caseId: number;
  doc: DocumentRecord;
  /** The document date to show: the one saved in this visit, else the record's. */
  date: string | null;
  readOnly: boolean;
  checked: boolean;
  /** The document open in the viewer. */
  active: boolean;
  editing: boolean;
  /** The row's date button takes focus back (after its editor closed). */
  focusDateButton: boolean;
  onToggle: (id: number) => void;
  onOpen: (id: number) => void;
  onEditDate: (id: number | null) => void;
  onDateSaved: (id: number, date: string) => void;
  onEditorClosed: (id: number) => void;
  onFocusReturned: () => void;
  /** The exhibit basket's toggle for this document, when the basket is offered. */
  exhibitToggle?: ReactNode;
}

function Dates({ doc, date }: { doc: DocumentRecord; date: string | null }) {
  const documentDate = numericDate(date);
  const ingested = numericDate(doc.created_at);
  if (documentDate) {
    return (
      <>
        <span className="text-xs text-ink-800 tabular-nums">{documentDate}</span>
        {ingested ? (
          <span className="text-[10px] text-ink-500 tabular-nums">{`ingested ${ingested}`}</span>
        ) : null}
      </>
    );
  }
  if (ingested) {
    return (
      <>
        <span className="text-xs text-ink-600 tabular-nums">{ingested}</span>
        <span className="text-[10px] text-ink-500">(ingested)</span>
      </>
    );
  }
  return <span className="text-xs text-ink-500">—</span>;
}

/**
 * One document in the folders and timeline views; it renders again only when its own values
 * change. Off-screen rows skip style and layout (`content-visibility`), which keeps a long open
 * list cheap to lay out.
 */
export const DocumentRow = memo(function DocumentRow(props: DocumentRowProps) {
  const { doc, readOnly } = props;
  const id = docId(doc);
  const dateButton = useRef<HTMLButtonElement>(null);
  const { focusDateButton, onFocusReturned } = props;
  useEffect(() => {
    if (!focusDateButton) return;
    dateButton.current?.focus();
    onFocusReturned();
  }, [focusDateButton, onFocusReturned]);

  const pages = typeof doc.page_count === "number" ? doc.page_count : null;
  return (
    <li
      data-document-row={id ?? undefined}
      aria-current={props.active ? "true" : undefined}
      className={`border-b border-hairline-row px-2 py-2 [contain-intrinsic-size:auto_3.5rem] [content-visibility:auto] last:border-b-0 ${
        props.active ? "bg-accent-wash" : ""
      }`}
    >
      <div className="flex items-start gap-2">
        <input
          type="checkbox"
          aria-label={`Select document ${id ?? ""}`.trimEnd()}
          checked={props.checked}
          disabled={id === null}
          onChange={() => id !== null && props.onToggle(id)}
          className="mt-1 h-3.5 w-3.5 accent-accent"
        />
        <button
          type="button"
          aria-label={previewLabel(doc, id)}
          disabled={id === null}
          onClick={() => id !== null && props.onOpen(id)}
          className="flex min-w-0 flex-1 flex-col items-start gap-1 rounded text-left hover:text-accent disabled:cursor-default"
        >
          <span className="flex max-w-full items-baseline gap-2">
            <span className="shrink-0 font-mono text-[11px] text-ink-500">{`#${id ?? "—"}`}</span>
            <span
              title={textOf(doc.filename) ?? undefined}
              className="truncate text-sm font-medium text-ink-900"
            >
              {documentDisplayName(doc)}
            </span>
          </span>
          <span className="flex flex-wrap items-center gap-x-2 gap-y-1 text-[11px] text-ink-600">
            <span>{typeLabelOf(doc)}</span>
            {pages !== null ? <span>{`${pages} pp`}</span> : null}
            <ProcessingBadges doc={doc} />
          </span>
        </button>
        <div className="flex shrink-0 flex-col items-end gap-0.5 pt-0.5">
          <Dates doc={doc} date={props.date} />
        </div>
        <div className="flex shrink-0 items-center gap-1">
          {!readOnly && id !== null && needsReprocess(doc) ? (
            <ReprocessButton documentId={id} />
          ) : null}
          {!readOnly && id !== null ? (
            <button
              ref={dateButton}
              type="button"
              aria-label="Set document date"
              title="Set or correct the document date"
              aria-expanded={props.editing}
              onClick={() => props.onEditDate(props.editing ? null : id)}
              className="rounded p-1 text-ink-500 hover:bg-bg-hover hover:text-ink-900"
            >
              <CalendarDays aria-hidden="true" className="h-3.5 w-3.5" />
            </button>
          ) : null}
          {props.exhibitToggle}
        </div>
      </div>
      {props.editing && id !== null && !readOnly ? (
        <DocumentDateCorrector
          caseId={props.caseId}
          documentId={id}
          currentDate={props.date}
          onSaved={(date) => props.onDateSaved(id, date)}
          onClose={() => props.onEditorClosed(id)}
        />
      ) : null}
    </li>
  );
});
