import {
  functionalUpdate,
  useTable,
  type ExpandedState,
  type SortingState,
  type Updater,
} from "@tanstack/react-table";
import { useCallback, useMemo, useRef, useState, type CSSProperties } from "react";
import {
  groupsWithMatches,
  initialGroupExpansion,
  openGroups,
  withOpenGroups,
} from "../utils/groupExpansion";
import type { GridRow } from "../utils/gridRows";
import { GridHeader } from "./GridHeader";
import {
  columnMinWidth,
  columnTrack,
  DEFAULT_SORTING,
  gridColumns,
  gridFeatures,
  GROUP_COLUMN,
  HOT_COLUMN,
  HOT_GROUP_ROW_ID,
  QUICK_COLUMN,
  quickFilter,
  withGroupOrderFirst,
} from "./gridModel";
import { GridPager } from "./GridPager";
import { DataRow, GroupRow } from "./GridRows";
import { useRowMoves } from "./useRowMoves";

const getRowId = (row: GridRow) => String(row.record.id);
const canSelect = (row: { getIsGrouped: () => boolean }) => !row.getIsGrouped();
const onlyQuickColumn = (column: { id: string }) => column.id === QUICK_COLUMN;
const ignore = () => {};

interface PortfolioGridProps {
  rows: GridRow[];
  quickFilterText: string;
  readOnly: boolean;
  activeCaseId: number | null;
}

/**
 * The portfolio grid: cases grouped into hot cases and years of loss, sorted, filtered and paged
 * by the table's row models; only the current page is rendered. While a quick filter is active,
 * the groups holding its matches open.
 */
export function PortfolioGrid({
  rows,
  quickFilterText,
  readOnly,
  activeCaseId,
}: PortfolioGridProps) {
  const [sorting, setSortingState] = useState<SortingState>(DEFAULT_SORTING);
  const [widths, setWidths] = useState<Record<string, number>>({});
  const columnVisibility = useMemo(
    () => ({ [GROUP_COLUMN]: false, [QUICK_COLUMN]: false, [HOT_COLUMN]: !readOnly }),
    [readOnly],
  );
  const [expansion, setExpansion] = useState(() =>
    initialGroupExpansion({ [HOT_GROUP_ROW_ID]: true }),
  );
  const matchingGroupIds = useMemo(
    () => groupsWithMatches(rows, quickFilterText).map((group) => `${GROUP_COLUMN}:${group}`),
    [rows, quickFilterText],
  );
  const expanded = openGroups(expansion, quickFilterText, matchingGroupIds) as ExpandedState;
  const onExpandedChange = useCallback(
    (updater: Updater<ExpandedState>) =>
      setExpansion((current) =>
        withOpenGroups(
          current,
          quickFilterText,
          functionalUpdate(
            updater,
            openGroups(current, quickFilterText, matchingGroupIds) as ExpandedState,
          ),
        ),
      ),
    [quickFilterText, matchingGroupIds],
  );
  const onSortingChange = useCallback(
    (updater: Updater<SortingState>) =>
      setSortingState((previous) => withGroupOrderFirst(functionalUpdate(updater, previous))),
    [],
  );

  const table = useTable({
    features: gridFeatures,
    columns: gridColumns,
    data: rows,
    getRowId,
    state: { sorting, globalFilter: quickFilterText, columnVisibility, expanded },
    onSortingChange,
    onExpandedChange,
    onGlobalFilterChange: ignore,
    initialState: {
      grouping: [GROUP_COLUMN],
      pagination: { pageIndex: 0, pageSize: 25 },
    },
    globalFilterFn: quickFilter,
    getColumnCanGlobalFilter: onlyQuickColumn,
    enableRowSelection: canSelect,
    enableMultiRowSelection: true,
    enableSortingRemoval: true,
    sortDescFirst: false,
    autoResetExpanded: false,
  });

  const onResize = useCallback(
    (columnId: string, width: number) =>
      setWidths((current) => ({ ...current, [columnId]: width })),
    [],
  );
  const visibleIds = table.getVisibleLeafColumns().map((column) => column.id);
  const columnIds = visibleIds.join(",");
  const style = {
    "--portfolio-columns": visibleIds.map((id) => columnTrack(id, widths[id])).join(" "),
  } as CSSProperties;
  const minWidth = visibleIds.reduce((sum, id) => sum + (widths[id] ?? columnMinWidth(id)), 0);
  const pageRows = table.getRowModel().rows;
  // Only the page is in the document: each row says where it stands among all the grid's rows
  // (the header row is row 1), and the grid gives their total, so assistive technology knows the
  // full size.
  const { pageIndex, pageSize } = table.atoms.pagination.get();
  const firstRowIndex = pageIndex * pageSize + 2;
  const body = useRef<HTMLDivElement>(null);
  useRowMoves(body, pageRows);

  return (
    <div className="flex h-full min-h-0 flex-col">
      <div
        role="treegrid"
        aria-label="Cases"
        aria-rowcount={table.getPrePaginatedRowModel().rows.length + 1}
        className="relative min-h-0 flex-1 overflow-auto"
        style={style}
      >
        <div ref={body} style={{ minWidth }}>
          <GridHeader table={table} onResize={onResize} />
          {pageRows.map((row, index) =>
            row.getIsGrouped() ? (
              <GroupRow
                key={row.id}
                row={row}
                rowIndex={firstRowIndex + index}
                expanded={row.getIsExpanded()}
              />
            ) : (
              <DataRow
                key={row.id}
                row={row}
                rowIndex={firstRowIndex + index}
                selected={row.getIsSelected()}
                active={row.original.record.id === activeCaseId}
                columnIds={columnIds}
              />
            ),
          )}
        </div>
        {pageRows.length === 0 ? (
          <div className="pointer-events-none absolute inset-x-0 top-9 bottom-0 flex items-center justify-center text-sm text-ink-500">
            No cases found
          </div>
        ) : null}
      </div>
      <GridPager table={table} />
    </div>
  );
}
