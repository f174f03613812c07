import {
  columnFilteringFeature,
  columnVisibilityFeature,
  createColumnHelper,
  rowPaginationFeature,
  rowSelectionFeature,
  rowSortingFeature,
  tableFeatures,
  type Row,
  type SortingState,
} from "@tanstack/react-table";
import { HOT_CASES } from "../utils/caseGroups";
import { caseColumnText } from "../utils/caseText";
import { columnTextMatches } from "../utils/filters";
import type { GridRow } from "../utils/gridRows";

/**
 * The table keeps the grid's state (sorts, column filters, page, selection, visible columns) and
 * builds rows for the cases on the page only; filtering, grouping, sorting and paging over the
 * whole list run in `gridPipeline`, which sorts a group only once it is open.
 */
export const gridFeatures = tableFeatures({
  columnFilteringFeature,
  columnVisibilityFeature,
  rowSortingFeature,
  rowPaginationFeature,
  rowSelectionFeature,
});

export type GridFeatures = typeof gridFeatures;
export type PortfolioRow = Row<GridFeatures, GridRow>;

export const GROUP_COLUMN = "dolYearGroup";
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

// The table only reads `autoRemove` (a blank filter is dropped); `gridPipeline` applies them.
const textFilter = Object.assign(
  (row: PortfolioRow, columnId: string, filter: string) =>
    columnTextMatches(row.getValue(columnId), filter),
  { autoRemove: (value: unknown) => typeof value !== "string" || value.trim() === "" },
);

const helper = createColumnHelper<GridFeatures, GridRow>();

/**
 * The grid's columns in display order, for the header (labels, sort and filter state). Cells
 * render through `renderGridCell`, keyed by column id; sorting and filtering are in
 * `gridPipeline`.
 */
export const gridColumns = helper.columns([
  helper.display({ id: "select", enableSorting: false, enableColumnFilter: false }),
  helper.accessor((row) => row.group, {
    id: GROUP_COLUMN,
    header: "Case Group",
    enableColumnFilter: false,
  }),
  helper.accessor((row) => caseColumnText(row.record), {
    id: "case",
    header: "Case",
    filterFn: textFilter,
  }),
  helper.accessor((row) => row.record.operating_entity ?? "", {
    id: "defendant",
    header: "Defendant",
    filterFn: textFilter,
  }),
  helper.accessor((row) => row.record.county ?? "", {
    id: "county",
    header: "County",
    filterFn: textFilter,
  }),
  helper.accessor((row) => row.policyYear, {
    id: "policyYear",
    header: "Policy Year",
    filterFn: textFilter,
  }),
  helper.accessor((row) => row.record.accident_date ?? "", {
    id: "dateOfLoss",
    header: "Date of Loss",
    filterFn: textFilter,
  }),
  helper.accessor((row) => row.record.doc_count ?? null, {
    id: "docs",
    header: "Docs",
    enableColumnFilter: false,
  }),
  helper.display({ id: HOT_COLUMN, enableSorting: false, enableColumnFilter: false }),
  helper.display({ id: "open", enableSorting: false, enableColumnFilter: false }),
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
