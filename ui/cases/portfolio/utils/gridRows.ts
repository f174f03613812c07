import { settings } from "../../../core/settings";
import type { CaseListRecord } from "../types";
import { caseGroupOf, hotCasesFirst, isHotCase } from "./caseGroups";
import { caseColumnText } from "./caseText";
import { localDateTime, yearOf } from "./dates";
import { quickFilterText } from "./filters";

/** One grid row: the record plus the values the grid sorts, groups and filters on. */
export interface GridRow {
  record: CaseListRecord;
  hot: boolean;
  group: string;
  caseText: string;
  policyYear: number | null;
  /** Local-midnight time of the date of loss; null when missing or unparseable. */
  lossTime: number | null;
  quickText: string;
}

/** Grid rows in the order handed to the grid: hot cases first, each part in list order. */
export function toGridRows(
  records: readonly CaseListRecord[],
  hotList: readonly string[] = settings.fallbackHotList,
): GridRow[] {
  return hotCasesFirst(records, hotList).map((record) => ({
    record,
    hot: isHotCase(record, hotList),
    group: caseGroupOf(record, hotList),
    caseText: caseColumnText(record),
    policyYear: yearOf(record.accident_date),
    lossTime: localDateTime(record.accident_date),
    quickText: quickFilterText(record),
  }));
}

/** Ascending order with missing values before every present one. */
export function compareMissingFirst(a: number | null, b: number | null): number {
  if (a === b) return 0;
  if (a === null) return -1;
  if (b === null) return 1;
  return a - b;
}

/** Ascending text order, ignoring case; empty text first. */
export function compareText(a: string, b: string): number {
  return a.localeCompare(b, undefined, { sensitivity: "base", numeric: true });
}
