import { ArrowDown, ArrowUp } from "lucide-react";
import { useCallback, type PointerEvent as ReactPointerEvent } from "react";
import { COLUMN_LAYOUT, columnMinWidth, type GridFeatures } from "./gridModel";
import type { Header, Table } from "@tanstack/react-table";
import type { GridRow } from "../utils/gridRows";
import { ColumnMenu } from "./ColumnMenu";

type GridTable = Table<GridFeatures, GridRow>;
type GridHeaderCell = Header<GridFeatures, GridRow, unknown>;

const HEADER_TEXT =
  "text-[11px] font-semibold uppercase tracking-[0.08em] text-ink-500 whitespace-nowrap";

function ResizeHandle({
  label,
  columnId,
  onResize,
}: {
  label: string;
  columnId: string;
  onResize: (columnId: string, width: number) => void;
}) {
  const start = useCallback(
    (event: ReactPointerEvent<HTMLDivElement>) => {
      const cell = event.currentTarget.parentElement;
      if (!cell) return;
      event.preventDefault();
      const startX = event.clientX;
      const startWidth = cell.getBoundingClientRect().width;
      const min = columnMinWidth(columnId);
      const move = (e: PointerEvent) =>
        onResize(columnId, Math.max(min, Math.round(startWidth + e.clientX - startX)));
      const stop = () => {
        window.removeEventListener("pointermove", move);
        window.removeEventListener("pointerup", stop);
      };
      window.addEventListener("pointermove", move);
      window.addEventListener("pointerup", stop);
    },
    [columnId, onResize],
  );
  return (
    <div
      role="separator"
      aria-orientation="vertical"
      aria-label={`Resize ${label}`}
      onPointerDown={start}
      className="absolute top-1.5 right-0 bottom-1.5 w-1.5 cursor-col-resize border-r border-hairline-pane hover:border-accent"
    />
  );
}

function HeaderCell({
  header,
  onResize,
}: {
  header: GridHeaderCell;
  onResize: (columnId: string, width: number) => void;
}) {
  const column = header.column;
  const layout = COLUMN_LAYOUT[column.id];
  const label = typeof column.columnDef.header === "string" ? column.columnDef.header : "";
  const sorted = column.getIsSorted();
  const ariaSort = sorted === "asc" ? "ascending" : sorted === "desc" ? "descending" : undefined;
  return (
    <div
      role="columnheader"
      aria-sort={ariaSort}
      className={`group relative flex min-w-0 items-center gap-1 px-3 ${HEADER_TEXT}`}
    >
      {column.getCanSort() ? (
        <button
          type="button"
          onClick={column.getToggleSortingHandler()}
          className="flex min-w-0 items-center gap-1 uppercase hover:text-ink-800"
        >
          <span className="truncate">{label}</span>
          {sorted === "asc" ? <ArrowUp aria-hidden="true" size={12} /> : null}
          {sorted === "desc" ? <ArrowDown aria-hidden="true" size={12} /> : null}
        </button>
      ) : (
        <span className="truncate">{label}</span>
      )}
      {layout?.menu ? (
        <ColumnMenu
          label={label}
          filter={String(column.getFilterValue() ?? "")}
          onFilterChange={(value) => column.setFilterValue(value)}
          sorted={sorted}
          onSort={(desc) => (desc === null ? column.clearSorting() : column.toggleSorting(desc))}
        />
      ) : null}
      {layout?.resizable ? (
        <ResizeHandle label={label} columnId={column.id} onResize={onResize} />
      ) : null}
    </div>
  );
}

/** The header's select-all box: over every case that passes the filters, open group or not. */
export interface SelectAllState {
  all: boolean;
  some: boolean;
  toggle: () => void;
}

function SelectAll({ all, some, toggle }: SelectAllState) {
  return (
    <div role="columnheader" className="flex items-center justify-center">
      <input
        type="checkbox"
        aria-label="Select all cases"
        checked={all}
        ref={(element) => {
          if (element) element.indeterminate = some && !all;
        }}
        onChange={toggle}
        className="h-4 w-4 accent-accent"
      />
    </div>
  );
}

/** The header row: select-all, sortable labels with their menus, resize handles. */
export function GridHeader({
  table,
  selectAll,
  onResize,
}: {
  table: GridTable;
  selectAll: SelectAllState;
  onResize: (columnId: string, width: number) => void;
}) {
  const headers = table.getHeaderGroups()[0]?.headers ?? [];
  return (
    <div
      role="row"
      aria-rowindex={1}
      className="sticky top-0 z-20 grid h-9 border-b border-hairline-pane bg-bg-muted"
      style={{ gridTemplateColumns: "var(--portfolio-columns)" }}
    >
      {headers.map((header) =>
        header.column.id === "select" ? (
          <SelectAll key={header.id} {...selectAll} />
        ) : (
          <HeaderCell key={header.id} header={header} onResize={onResize} />
        ),
      )}
    </div>
  );
}
