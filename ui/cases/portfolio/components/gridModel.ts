import {
  columnFilteringFeature,
  columnGroupingFeature,
  columnVisibilityFeature,
  createColumnHelper,
  createExpandedRowModel,
  createFilteredRowModel,
  createGroupedRowModel,
  createPaginatedRowModel,
  createSortedRowModel,
  globalFilteringFeature,
  rowExpandingFeature,
  rowPaginationFeature,
  rowSelectionFeature,
  rowSortingFeature,
  tableFeatures,
  type Row,
  type SortingState,
} from "@tanstack/react-table";
import { compareCaseGroups, HOT_CASES } from "../utils/caseGroups";
import { caseColumnText } from "../utils/caseText";
import {
  columnTextMatches,
  matchesQuickFilter,
  quickFilterText,
  quickFilterWords,
} from "../utils/filters";
import { compareMissingFirst, compareText, type GridRow } from "../utils/gridRows";

export const gridFeatures = tableFeatures({
  columnFilteringFeature,
  globalFilteringFeature,
  columnGroupingFeature,
  columnVisibilityFeature,
  rowSortingFeature,
  rowExpandingFeature,
  rowPaginationFeature,
  rowSelectionFeature,
  filteredRowModel: createFilteredRowModel(),
  groupedRowModel: createGroupedRowModel(),
  sortedRowModel: createSortedRowModel(),
  expandedRowModel: createExpandedRowModel(),
  paginatedRowModel: createPaginatedRowModel(),
});

export type GridFeatures = typeof gridFeatures;
export type PortfolioRow = Row<GridFeatures, GridRow>;

export const GROUP_COLUMN = "dolYearGroup";
export const QUICK_COLUMN = "quickText";
export const HOT_COLUMN = "hotToggle";

/** Group order first, then policy year, then date of loss, all ascending. */
export const DEFAULT_SORTING: SortingState = [
  { id: GROUP_COLUMN, desc: false },
  { id: "policyYear", desc: false },
  { id: "dateOfLoss", desc: false },
];

/** Keeps the groups in their fixed order whatever the user sorts by. */
export function withGroupOrderFirst(sorting: SortingState): SortingState {
  const rest = sorting.filter((entry) => entry.id !== GROUP_COLUMN);
  return [{ id: GROUP_COLUMN, desc: false }, ...rest];
}

/** Group row id of the hot cases; the only group that starts open. */
export const HOT_GROUP_ROW_ID = `${GROUP_COLUMN}:${HOT_CASES}`;

const textFilter = Object.assign(
  (row: PortfolioRow, columnId: string, filter: string) =>
    columnTextMatches(row.getValue(columnId), filter),
  { autoRemove: (value: unknown) => typeof value !== "string" || value.trim() === "" },
);

/** Quick filter: every word of the text occurs in the row's quick-filter text. */
export const quickFilter = Object.assign(
  (row: PortfolioRow, columnId: string, words: string[]) =>
    matchesQuickFilter(row.getValue<string>(columnId), words),
  { resolveFilterValue: (value: unknown) => quickFilterWords(String(value ?? "")) },
);

// Sort functions read the row's own data instead of `getValue`, and no column asks the table to
// look for undefined values first (`sortUndefined: false`): they run n·log n times per sort.
const byNumber = (pick: (row: GridRow) => number | null) => (a: PortfolioRow, b: PortfolioRow) =>
  compareMissingFirst(pick(a.original), pick(b.original));

const byText =
  (pick: (row: GridRow) => string | null | undefined) => (a: PortfolioRow, b: PortfolioRow) =>
    compareText(pick(a.original) ?? "", pick(b.original) ?? "");

const helper = createColumnHelper<GridFeatures, GridRow>();

/**
 * The grid's columns in display order. Cells render through `cellRenderers`, keyed by column id,
 * so this list never changes and the row models are not rebuilt by a render.
 */
export const gridColumns = helper.columns([
  helper.display({ id: "select", enableSorting: false, enableColumnFilter: false }),
  helper.accessor((row) => row.group, {
    id: GROUP_COLUMN,
    header: "Case Group",
    sortFn: (a, b) => compareCaseGroups(a.original.group, b.original.group),
    sortUndefined: false,
    enableColumnFilter: false,
  }),
  helper.accessor((row) => caseColumnText(row.record), {
    id: "case",
    header: "Case",
    sortFn: (a, b, id) => compareText(a.getValue<string>(id), b.getValue<string>(id)),
    sortUndefined: false,
    filterFn: textFilter,
  }),
  helper.accessor((row) => row.record.operating_entity ?? "", {
    id: "defendant",
    header: "Defendant",
    sortFn: byText((row) => row.record.operating_entity),
    sortUndefined: false,
    filterFn: textFilter,
  }),
  helper.accessor((row) => row.record.county ?? "", {
    id: "county",
    header: "County",
    sortFn: byText((row) => row.record.county),
    sortUndefined: false,
    filterFn: textFilter,
  }),
  helper.accessor((row) => row.policyYear, {
    id: "policyYear",
    header: "Policy Year",
    sortFn: byNumber((row) => row.policyYear),
    sortUndefined: false,
    filterFn: textFilter,
  }),
  helper.accessor((row) => row.record.accident_date ?? "", {
    id: "dateOfLoss",
    header: "Date of Loss",
    sortFn: byNumber((row) => row.lossDay),
    sortUndefined: false,
    filterFn: textFilter,
  }),
  helper.accessor((row) => row.record.doc_count ?? null, {
    id: "docs",
    header: "Docs",
    sortFn: byNumber((row) => row.record.doc_count ?? null),
    sortUndefined: false,
    enableColumnFilter: false,
  }),
  helper.display({ id: HOT_COLUMN, enableSorting: false, enableColumnFilter: false }),
  helper.display({ id: "open", enableSorting: false, enableColumnFilter: false }),
  helper.accessor((row) => quickFilterText(row.record, row.policyYear), {
    id: QUICK_COLUMN,
    enableSorting: false,
    enableColumnFilter: false,
  }),
]);

export interface ColumnLayout {
  /** Fixed width in pixels. */
  width?: number;
  /** Share of the free width, with `minWidth` as its floor. */
  flex?: number;
  minWidth?: number;
  /** Whether the header has a menu with the column's text filter. */
  menu: boolean;
  /** Whether the header has a resize handle. */
  resizable: boolean;
}

export const COLUMN_LAYOUT: Record<string, ColumnLayout> = {
  select: { width: 44, menu: false, resizable: false },
  case: { flex: 2, minWidth: 280, menu: true, resizable: true },
  defendant: { flex: 1, minWidth: 150, menu: true, resizable: true },
  county: { flex: 0.8, minWidth: 110, menu: true, resizable: true },
  policyYear: { flex: 0.7, minWidth: 110, menu: true, resizable: true },
  dateOfLoss: { flex: 0.8, minWidth: 120, menu: true, resizable: true },
  docs: { width: 96, menu: false, resizable: true },
  [HOT_COLUMN]: { width: 56, menu: false, resizable: false },
  open: { width: 80, menu: false, resizable: false },
};

/** The CSS grid track of a column: its resized width, its fixed width, or its flex share. */
export function columnTrack(columnId: string, resized: number | undefined): string {
  const layout = COLUMN_LAYOUT[columnId];
  if (!layout) return "0px";
  if (resized !== undefined) return `${resized}px`;
  if (layout.width !== undefined) return `${layout.width}px`;
  return `minmax(${layout.minWidth ?? 0}px, ${layout.flex ?? 1}fr)`;
}

/** Narrowest width a column may be dragged to. */
export function columnMinWidth(columnId: string): number {
  const layout = COLUMN_LAYOUT[columnId];
  return layout?.minWidth ?? layout?.width ?? 40;
}
