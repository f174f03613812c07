import {
  functionalUpdate,
  useTable,
  type ColumnFiltersState,
  type PaginationState,
  type RowSelectionState,
  type SortingState,
  type Updater,
} from "@tanstack/react-table";
import { useCallback, useMemo, useRef, useState, type CSSProperties } from "react";
import {
  filterAndGroup,
  shownRows,
  sortedGroupRows,
  toggleGroup,
  type ShownRow,
} from "../utils/gridPipeline";
import {
  groupsWithMatches,
  initialGroupExpansion,
  openGroups,
  withOpenGroups,
} from "../utils/groupExpansion";
import type { GridRow } from "../utils/gridRows";
import { GridHeader, type SelectAllState } from "./GridHeader";
import {
  columnMinWidth,
  columnTrack,
  DEFAULT_SORTING,
  gridColumns,
  gridFeatures,
  GROUP_COLUMN,
  HOT_COLUMN,
  HOT_GROUP_ROW_ID,
  withGroupOrderFirst,
} from "./gridModel";
import { GridPager } from "./GridPager";
import { DataRow, GroupRow } from "./GridRows";
import { useRowMoves } from "./useRowMoves";

const getRowId = (row: GridRow) => String(row.record.id);
const FIRST_PAGE: PaginationState = { pageIndex: 0, pageSize: 25 };

interface PortfolioGridProps {
  rows: GridRow[];
  quickFilterText: string;
  readOnly: boolean;
  activeCaseId: number | null;
}

/** What sends the grid back to its first page when it changes, as a sort or filter does. */
interface PageResetInputs {
  rows: GridRow[];
  quickFilterText: string;
  columnFilters: ColumnFiltersState;
  sorting: SortingState;
}

const sameInputs = (a: PageResetInputs, b: PageResetInputs) =>
  a.rows === b.rows &&
  a.quickFilterText === b.quickFilterText &&
  a.columnFilters === b.columnFilters &&
  a.sorting === b.sorting;

/**
 * The portfolio grid: cases grouped into hot cases and years of loss, sorted, filtered and paged.
 * Filtering and grouping take one pass over the list; a group's cases are sorted only once it is
 * open, and the table builds rows for the cases on the current page only, so the cost of a change
 * follows what is shown rather than the size of the portfolio. While a quick filter is active,
 * the groups holding its matches open.
 */
export function PortfolioGrid({
  rows,
  quickFilterText,
  readOnly,
  activeCaseId,
}: PortfolioGridProps) {
  const [sorting, setSortingState] = useState<SortingState>(DEFAULT_SORTING);
  const [columnFilters, setColumnFilters] = useState<ColumnFiltersState>([]);
  const [rowSelection, setRowSelection] = useState<RowSelectionState>({});
  const [widths, setWidths] = useState<Record<string, number>>({});
  const columnVisibility = useMemo(
    () => ({ [GROUP_COLUMN]: false, [HOT_COLUMN]: !readOnly }),
    [readOnly],
  );
  const [expansion, setExpansion] = useState(() =>
    initialGroupExpansion({ [HOT_GROUP_ROW_ID]: true }),
  );

  // A new list, sort or filter starts again at the first page, keeping the page size.
  const inputs: PageResetInputs = { rows, quickFilterText, columnFilters, sorting };
  const [paging, setPaging] = useState({ inputs, pagination: FIRST_PAGE });
  let pagination = paging.pagination;
  if (!sameInputs(paging.inputs, inputs)) {
    pagination = { ...pagination, pageIndex: 0 };
    setPaging({ inputs, pagination });
  }
  const onPaginationChange = useCallback(
    (updater: Updater<PaginationState>) =>
      setPaging((current) => ({
        ...current,
        pagination: functionalUpdate(updater, current.pagination),
      })),
    [],
  );

  const matchingGroupIds = useMemo(
    () => groupsWithMatches(rows, quickFilterText).map((group) => `${GROUP_COLUMN}:${group}`),
    [rows, quickFilterText],
  );
  const open = useMemo(
    () => openGroups(expansion, quickFilterText, matchingGroupIds),
    [expansion, quickFilterText, matchingGroupIds],
  );
  const filtered = useMemo(
    () => filterAndGroup(rows, quickFilterText, columnFilters),
    [rows, quickFilterText, columnFilters],
  );
  // Sorted groups are kept for as long as the cases passing and the sort stay the same.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- a new cache for new filtered groups
  const sortGroup = useMemo(() => sortedGroupRows(sorting), [filtered, sorting]);
  const shown = useMemo(
    () => shownRows(filtered, GROUP_COLUMN, open, sortGroup),
    [filtered, open, sortGroup],
  );
  const pageStart = pagination.pageIndex * pagination.pageSize;
  const pageShown = useMemo(
    () => shown.slice(pageStart, pageStart + pagination.pageSize),
    [shown, pageStart, pagination.pageSize],
  );
  const pageCases = useMemo(
    () => pageShown.flatMap((entry) => (entry.kind === "case" ? [entry.row] : [])),
    [pageShown],
  );

  const onToggleGroup = useCallback(
    (id: string) =>
      setExpansion((current) => {
        const shownOpen = openGroups(current, quickFilterText, matchingGroupIds);
        const groupIds = filtered.groups.map((group) => `${GROUP_COLUMN}:${group.label}`);
        return withOpenGroups(current, quickFilterText, toggleGroup(shownOpen, id, groupIds));
      }),
    [quickFilterText, matchingGroupIds, filtered],
  );
  const onSortingChange = useCallback(
    (updater: Updater<SortingState>) =>
      setSortingState((previous) => withGroupOrderFirst(functionalUpdate(updater, previous))),
    [],
  );

  const table = useTable({
    features: gridFeatures,
    columns: gridColumns,
    data: pageCases,
    getRowId,
    state: { sorting, columnFilters, columnVisibility, rowSelection, pagination },
    onSortingChange,
    onColumnFiltersChange: setColumnFilters,
    onRowSelectionChange: setRowSelection,
    onPaginationChange,
    manualSorting: true,
    manualFiltering: true,
    manualPagination: true,
    rowCount: shown.length,
    enableRowSelection: true,
    enableMultiRowSelection: true,
    enableSortingRemoval: true,
    sortDescFirst: false,
  });

  const selectAll = useMemo<SelectAllState>(() => {
    const selected = filtered.rows.filter((row) => rowSelection[getRowId(row)]).length;
    const all = filtered.rows.length > 0 && selected === filtered.rows.length;
    return {
      all,
      some: selected > 0,
      toggle: () =>
        setRowSelection((current) => {
          const next = { ...current };
          for (const row of filtered.rows) {
            if (all) delete next[getRowId(row)];
            else next[getRowId(row)] = true;
          }
          return next;
        }),
    };
  }, [filtered, rowSelection]);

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
  const caseRows = table.getRowModel().rowsById;
  const body = useRef<HTMLDivElement>(null);
  useRowMoves(body, pageShown);
  // Only the page is in the document: each row says where it stands among all the grid's rows
  // (the header row is row 1), and the grid gives their total, so assistive technology knows the
  // full size.
  const firstRowIndex = pageStart + 2;
  const renderRow = (entry: ShownRow, index: number) => {
    if (entry.kind === "group") {
      return (
        <GroupRow
          key={entry.id}
          id={entry.id}
          label={entry.label}
          count={entry.count}
          rowIndex={firstRowIndex + index}
          expanded={entry.expanded}
          onToggle={onToggleGroup}
        />
      );
    }
    const row = caseRows[getRowId(entry.row)];
    if (!row) return null;
    return (
      <DataRow
        key={row.id}
        row={row}
        rowIndex={firstRowIndex + index}
        selected={row.getIsSelected()}
        active={entry.row.record.id === activeCaseId}
        columnIds={columnIds}
      />
    );
  };

  return (
    <div className="flex h-full min-h-0 flex-col">
      <div
        role="treegrid"
        aria-label="Cases"
        aria-rowcount={shown.length + 1}
        className="relative min-h-0 flex-1 overflow-auto"
        style={style}
      >
        <div ref={body} style={{ minWidth }}>
          <GridHeader table={table} selectAll={selectAll} onResize={onResize} />
          {pageShown.map(renderRow)}
        </div>
        {pageShown.length === 0 ? (
          <div className="pointer-events-none absolute inset-x-0 top-9 bottom-0 flex items-center justify-center text-sm text-ink-500">
            No cases found
          </div>
        ) : null}
      </div>
      <GridPager table={table} shown={shown} />
    </div>
  );
}
