import { ChevronDown, ChevronRight } from "lucide-react";
import { memo } from "react";
import type { PortfolioRow } from "./gridModel";
import { usePortfolioActions } from "./gridContext";
import { renderGridCell } from "./GridCells";

const ROW = "grid h-14 border-b border-hairline-row";

/** A full-width group row: its label and number of cases; a press opens or closes it. */
export const GroupRow = memo(function GroupRow({
  id,
  label,
  count,
  rowIndex,
  expanded,
  onToggle,
}: {
  id: string;
  label: string;
  count: number;
  /** Place among all of the grid's rows, the header row being 1. */
  rowIndex: number;
  expanded: boolean;
  onToggle: (id: string) => void;
}) {
  return (
    <div
      role="row"
      data-row-id={id}
      aria-rowindex={rowIndex}
      aria-level={1}
      aria-expanded={expanded}
      className={`${ROW} bg-bg-hover-half`}
      style={{ gridTemplateColumns: "1fr" }}
    >
      <div role="gridcell" className="flex items-center">
        <button
          type="button"
          onClick={() => onToggle(id)}
          className="flex h-full w-full items-center gap-2 px-3 text-left text-[11px] font-semibold uppercase tracking-[0.08em] text-ink-700 hover:bg-bg-hover"
        >
          {expanded ? (
            <ChevronDown aria-hidden="true" size={14} />
          ) : (
            <ChevronRight aria-hidden="true" size={14} />
          )}
          <span>{label}</span>
          <span className="font-mono text-ink-500 tabular-nums">({count})</span>
        </button>
      </div>
    </div>
  );
});

/**
 * One case row. Re-renders only when its row object, selection, active mark or visible columns
 * change; unread badges inside update through their own context.
 */
export const DataRow = memo(function DataRow({
  row,
  rowIndex,
  selected,
  active,
  columnIds,
}: {
  row: PortfolioRow;
  /** Place among all of the grid's rows, the header row being 1. */
  rowIndex: number;
  selected: boolean;
  active: boolean;
  columnIds: string;
}) {
  const { activateCase, openCase } = usePortfolioActions();
  const id = row.original.record.id;
  return (
    <div
      role="row"
      data-row-id={row.id}
      aria-rowindex={rowIndex}
      aria-level={2}
      aria-selected={selected}
      data-active={active || undefined}
      onClick={() => activateCase(id)}
      onDoubleClick={() => openCase(id)}
      className={`${ROW} cursor-pointer text-sm transition-colors ${
        selected ? "bg-bg-tint" : "hover:bg-bg-hover-half"
      } ${active ? "shadow-[inset_3px_0_0_var(--accent)]" : ""}`}
      style={{ gridTemplateColumns: "var(--portfolio-columns)" }}
    >
      {columnIds.split(",").map((columnId) => (
        <div
          key={columnId}
          role="gridcell"
          className={`flex min-w-0 items-center ${
            columnId === "select" || columnId === "hotToggle" || columnId === "open"
              ? "justify-center"
              : "px-3"
          }`}
        >
          {renderGridCell(columnId, row)}
        </div>
      ))}
    </div>
  );
});
