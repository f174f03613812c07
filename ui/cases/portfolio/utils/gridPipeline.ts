import { compareCaseGroups } from "./caseGroups";
import { caseColumnText } from "./caseText";
import {
  columnTextMatches,
  matchesQuickFilter,
  quickFilterText,
  quickFilterWords,
} from "./filters";
import type { GroupsOpen } from "./groupExpansion";
import { compareMissingFirst, compareText, type GridRow } from "./gridRows";

/** One column's sort as the grid's header sets it. */
export interface ColumnSort {
  id: string;
  desc: boolean;
}

/** One column's text filter as the header menu sets it. */
export interface ColumnTextFilter {
  id: string;
  value: unknown;
}

/** The id of a group row, as the open-group state names it. */
export const groupRowId = (groupColumn: string, label: string) => `${groupColumn}:${label}`;

// The Case column's text is joined from three fields; sorting and filtering read it many times.
const caseTexts = new WeakMap<GridRow, string>();
function caseText(row: GridRow): string {
  let text = caseTexts.get(row);
  if (text === undefined) {
    text = caseColumnText(row.record);
    caseTexts.set(row, text);
  }
  return text;
}

const quickTexts = new WeakMap<GridRow, string>();
/** The row's quick-filter text, worked out the first time a filter needs it. */
export function rowQuickText(row: GridRow): string {
  let text = quickTexts.get(row);
  if (text === undefined) {
    text = quickFilterText(row.record, row.policyYear);
    quickTexts.set(row, text);
  }
  return text;
}

/** A column's value as its text filter sees it. */
function filterValue(row: GridRow, columnId: string): unknown {
  switch (columnId) {
    case "case":
      return caseText(row);
    case "defendant":
      return row.record.operating_entity ?? "";
    case "county":
      return row.record.county ?? "";
    case "policyYear":
      return row.policyYear;
    case "dateOfLoss":
      return row.record.accident_date ?? "";
    default:
      return undefined;
  }
}

type Compare = (a: GridRow, b: GridRow) => number;

/** Ascending order of a sortable column; missing values first. */
const COLUMN_ORDER: Partial<Record<string, Compare>> = {
  case: (a, b) => compareText(caseText(a), caseText(b)),
  defendant: (a, b) =>
    compareText(a.record.operating_entity ?? "", b.record.operating_entity ?? ""),
  county: (a, b) => compareText(a.record.county ?? "", b.record.county ?? ""),
  policyYear: (a, b) => compareMissingFirst(a.policyYear, b.policyYear),
  dateOfLoss: (a, b) => compareMissingFirst(a.lossDay, b.lossDay),
  docs: (a, b) => compareMissingFirst(a.record.doc_count ?? null, b.record.doc_count ?? null),
};

/** The order of the rows inside a group for the header's sorts; ties keep the handed order. */
export function rowComparator(sorting: readonly ColumnSort[]): Compare | null {
  const steps = sorting.flatMap((sort) => {
    const compare = COLUMN_ORDER[sort.id];
    return compare ? [{ compare, sign: sort.desc ? -1 : 1 }] : [];
  });
  if (steps.length === 0) return null;
  return (a, b) => {
    for (const step of steps) {
      const order = step.compare(a, b);
      if (order !== 0) return order * step.sign;
    }
    return 0;
  };
}

/** The cases that pass the filters, bucketed by group in group order, each in handed order. */
export interface FilteredGroups {
  groups: { label: string; rows: GridRow[] }[];
  /** Every case that passes, for selecting all. */
  rows: GridRow[];
}

/**
 * Applies the quick-filter text (every word somewhere in the row's quick-filter text) and the
 * column text filters, then buckets by `group`. One pass over the rows; nothing is sorted here.
 */
export function filterAndGroup(
  rows: readonly GridRow[],
  quickText: string,
  columnFilters: readonly ColumnTextFilter[],
): FilteredGroups {
  const words = quickFilterWords(quickText);
  const filters = columnFilters.filter(
    (filter) => typeof filter.value === "string" && filter.value.trim() !== "",
  );
  const buckets = new Map<string, GridRow[]>();
  const passing: GridRow[] = [];
  for (const row of rows) {
    if (words.length > 0 && !matchesQuickFilter(rowQuickText(row), words)) continue;
    if (
      filters.length > 0 &&
      !filters.every((filter) =>
        columnTextMatches(filterValue(row, filter.id), String(filter.value)),
      )
    ) {
      continue;
    }
    passing.push(row);
    const bucket = buckets.get(row.group);
    if (bucket) bucket.push(row);
    else buckets.set(row.group, [row]);
  }
  const groups = [...buckets.entries()]
    .sort(([a], [b]) => compareCaseGroups(a, b))
    .map(([label, groupRows]) => ({ label, rows: groupRows }));
  return { groups, rows: passing };
}

/** A displayed row before paging: a group row, or a case of an open group. */
export type ShownRow =
  | { kind: "group"; id: string; label: string; count: number; expanded: boolean }
  | { kind: "case"; row: GridRow };

/**
 * Sorts a group's rows the first time an open group needs them for the given sort; closed
 * groups are never sorted. Make one per (filtered groups, sorting) pair.
 */
export function sortedGroupRows(sorting: readonly ColumnSort[]) {
  const compare = rowComparator(sorting);
  const done = new Map<string, GridRow[]>();
  return (label: string, rows: GridRow[]): GridRow[] => {
    if (!compare) return rows;
    let sorted = done.get(label);
    if (!sorted) {
      sorted = rows.slice().sort(compare);
      done.set(label, sorted);
    }
    return sorted;
  };
}

/** Whether the group row with this id is open. */
export function isGroupOpen(open: GroupsOpen, id: string): boolean {
  return open === true || open[id] === true;
}

/** The displayed rows: each group row, followed by its sorted cases when it is open. */
export function shownRows(
  filtered: FilteredGroups,
  groupColumn: string,
  open: GroupsOpen,
  sortGroup: (label: string, rows: GridRow[]) => GridRow[],
): ShownRow[] {
  const shown: ShownRow[] = [];
  for (const group of filtered.groups) {
    const id = groupRowId(groupColumn, group.label);
    const expanded = isGroupOpen(open, id);
    shown.push({ kind: "group", id, label: group.label, count: group.rows.length, expanded });
    if (expanded)
      for (const row of sortGroup(group.label, group.rows)) shown.push({ kind: "case", row });
  }
  return shown;
}

/** The open groups after the group row `id` was pressed; `true` (all open) becomes explicit. */
export function toggleGroup(
  open: GroupsOpen,
  id: string,
  groupIds: readonly string[],
): Record<string, boolean> {
  const explicit: Record<string, boolean> =
    open === true ? Object.fromEntries(groupIds.map((groupId) => [groupId, true])) : { ...open };
  explicit[id] = !isGroupOpen(open, id);
  return explicit;
}
