import { ChevronLeft, ChevronRight, ChevronsLeft, ChevronsRight } from "lucide-react";
import type { Table } from "@tanstack/react-table";
import { useMemo } from "react";
import type { ShownRow } from "../utils/gridPipeline";
import type { GridRow } from "../utils/gridRows";
import { pagerRange } from "../utils/pagerRange";
import type { GridFeatures } from "./gridModel";

export const PAGE_SIZES = [10, 25, 50, 100] as const;

/**
 * Page size choice, the range of cases shown and page navigation, in the monospace face. The
 * range counts cases, never group rows.
 */
export function GridPager({
  table,
  shown,
}: {
  table: Table<GridFeatures, GridRow>;
  /** The displayed rows before paging. */
  shown: readonly ShownRow[];
}) {
  const { pageIndex, pageSize } = table.atoms.pagination.get();
  const rows = useMemo(
    () =>
      shown.map((row) =>
        row.kind === "group"
          ? { group: true as const, expanded: row.expanded, cases: row.count }
          : { group: false as const },
      ),
    [shown],
  );
  const { first, last, total } = pagerRange(rows, pageIndex, pageSize);
  const pageCount = Math.max(1, table.getPageCount());
  const nav =
    "inline-flex h-7 w-7 items-center justify-center rounded text-ink-600 hover:bg-bg-hover disabled:opacity-30 disabled:hover:bg-transparent";
  return (
    <div
      role="navigation"
      aria-label="Pages"
      className="flex h-11 shrink-0 items-center justify-end gap-4 border-t border-hairline-pane px-3 font-mono text-xs text-ink-600 tabular-nums"
    >
      <label className="flex items-center gap-2">
        Page Size:
        <select
          value={pageSize}
          onChange={(event) => table.setPageSize(Number(event.target.value))}
          className="rounded border border-hairline-input bg-bg px-1.5 py-0.5 text-ink-800"
        >
          {PAGE_SIZES.map((size) => (
            <option key={size} value={size}>
              {size}
            </option>
          ))}
        </select>
      </label>
      <span>
        {first} to {last} of {total}
      </span>
      <div className="flex items-center gap-1">
        <button
          type="button"
          aria-label="First page"
          className={nav}
          disabled={!table.getCanPreviousPage()}
          onClick={() => table.firstPage()}
        >
          <ChevronsLeft aria-hidden="true" size={14} />
        </button>
        <button
          type="button"
          aria-label="Previous page"
          className={nav}
          disabled={!table.getCanPreviousPage()}
          onClick={() => table.previousPage()}
        >
          <ChevronLeft aria-hidden="true" size={14} />
        </button>
        <span>
          Page {Math.min(pageIndex + 1, pageCount)} of {pageCount}
        </span>
        <button
          type="button"
          aria-label="Next page"
          className={nav}
          disabled={!table.getCanNextPage()}
          onClick={() => table.nextPage()}
        >
          <ChevronRight aria-hidden="true" size={14} />
        </button>
        <button
          type="button"
          aria-label="Last page"
          className={nav}
          disabled={!table.getCanNextPage()}
          onClick={() => table.lastPage()}
        >
          <ChevronsRight aria-hidden="true" size={14} />
        </button>
      </div>
    </div>
  );
}
