import type { MouseEvent } from "react";
import { formatDateOfLoss } from "../utils/dates";
import { caseCaption, caseVenueLine, docCountLabel } from "../utils/caseText";
import type { GridRow } from "../utils/gridRows";
import { HOT_COLUMN, type PortfolioRow } from "./gridModel";
import { usePortfolioActions } from "./gridContext";
import { HotToggle } from "./HotToggle";
import { UnreadBadge } from "./UnreadBadge";

const stop = (event: MouseEvent) => event.stopPropagation();

function CaseCell({ row }: { row: GridRow }) {
  const record = row.record;
  const venue = caseVenueLine(record);
  return (
    <div className="flex min-w-0 flex-col justify-center gap-0.5">
      <div className="flex min-w-0 items-center gap-2">
        <span className="truncate font-medium text-ink-900">{caseCaption(record)}</span>
        <UnreadBadge caseId={record.id} />
      </div>
      {venue ? <span className="truncate text-xs text-ink-500">{venue}</span> : null}
    </div>
  );
}

function PlainText({ value }: { value: string | null | undefined }) {
  return <span className="truncate text-ink-700">{value ? value : "—"}</span>;
}

function Mono({ text }: { text: string }) {
  return <span className="font-mono text-[13px] tabular-nums text-ink-700">{text}</span>;
}

function OpenButton({ id }: { id: number }) {
  const { openCase, prefetchCase } = usePortfolioActions();
  return (
    <button
      type="button"
      onPointerEnter={() => prefetchCase(id)}
      onClick={(event) => {
        stop(event);
        openCase(id);
      }}
      onDoubleClick={stop}
      className="rounded-md px-2 py-1 text-xs font-medium whitespace-nowrap text-accent hover:bg-accent-faint hover:text-accent-hover focus-visible:outline-2 focus-visible:outline-accent"
    >
      Open →
    </button>
  );
}

function SelectBox({ row }: { row: PortfolioRow }) {
  return (
    <input
      type="checkbox"
      aria-label={`Select ${caseCaption(row.original.record)}`}
      checked={row.getIsSelected()}
      onChange={row.getToggleSelectedHandler()}
      onClick={stop}
      onDoubleClick={stop}
      className="h-4 w-4 accent-accent"
    />
  );
}

/** The content of one data cell, by column id. */
export function renderGridCell(columnId: string, row: PortfolioRow) {
  const data = row.original;
  switch (columnId) {
    case "select":
      return <SelectBox row={row} />;
    case "case":
      return <CaseCell row={data} />;
    case "defendant":
      return <PlainText value={data.record.operating_entity} />;
    case "county":
      return <PlainText value={data.record.county} />;
    case "policyYear":
      return <Mono text={data.policyYear === null ? "—" : String(data.policyYear)} />;
    case "dateOfLoss":
      return <Mono text={formatDateOfLoss(data.record.accident_date)} />;
    case "docs":
      return <span className="text-ink-600">{docCountLabel(data.record.doc_count) ?? "—"}</span>;
    case HOT_COLUMN:
      return <HotToggle record={data.record} hot={data.hot} />;
    case "open":
      return <OpenButton id={data.record.id} />;
    default:
      return null;
  }
}
