import { settings } from "@/core/settings";
import type { CaseListRecord } from "../types";
import { HOT_CASES, isHotCase, UNDATED_CASES } from "./caseGroups";
import { localDayKey } from "./dates";

/**
 * One grid row: the record plus the values the grid groups and sorts on, worked out once per
 * list (texts that only filters need are derived lazily by the column accessors).
 */
export interface GridRow {
  record: CaseListRecord;
  hot: boolean;
  /** `caseGroupOf` of the record. */
  group: string;
  policyYear: number | null;
  /** The date of loss as YYYYMMDD (ordered as the days); null when missing or unparseable. */
  lossDay: number | null;
}

function toGridRow(record: CaseListRecord, hotList: readonly string[]): GridRow {
  const hot = isHotCase(record, hotList);
  const lossDay = localDayKey(record.accident_date);
  const policyYear = lossDay === null ? null : Math.floor(lossDay / 10000);
  let group: string;
  if (hot) group = HOT_CASES;
  else if (policyYear === null) group = UNDATED_CASES;
  else group = String(policyYear).padStart(4, "0");
  return { record, hot, group, policyYear, lossDay };
}

/** Grid rows in the order handed to the grid: hot cases first, each part in list order. */
export function toGridRows(
  records: readonly CaseListRecord[],
  hotList: readonly string[] = settings.fallbackHotList,
): GridRow[] {
  const hot: GridRow[] = [];
  const rest: GridRow[] = [];
  for (const record of records) {
    const row = toGridRow(record, hotList);
    (row.hot ? hot : rest).push(row);
  }
  return hot.concat(rest);
}

/** Ascending order with missing values before every present one. */
export function compareMissingFirst(a: number | null, b: number | null): number {
  if (a === b) return 0;
  if (a === null) return -1;
  if (b === null) return 1;
  return a - b;
}

const collator = new Intl.Collator(undefined, { sensitivity: "base", numeric: true });

/** Ascending text order, ignoring case and accents, digits by value; empty text first. */
export function compareText(a: string, b: string): number {
  return collator.compare(a, b);
}
