import { settings } from "@/core/settings";
import type { CaseListRecord } from "../types";
import { yearOf } from "./dates";

export const HOT_CASES = "Hot Cases";
export const UNDATED_CASES = "Date of loss not extracted";

/**
 * Hot-case rule: a boolean `is_priority` decides; otherwise the case is hot when its claimant
 * name, else its caption, lower-cased, contains an entry of the fallback hot list.
 */
export function isHotCase(
  record: CaseListRecord,
  hotList: readonly string[] = settings.fallbackHotList,
): boolean {
  if (typeof record.is_priority === "boolean") return record.is_priority;
  const name = (record.claimant_name || record.case_caption || "").toLowerCase();
  if (!name) return false;
  return hotList.some((fragment) => fragment !== "" && name.includes(fragment));
}

/** "Hot Cases", the year of loss as four digits, or "Date of loss not extracted". */
export function caseGroupOf(
  record: CaseListRecord,
  hotList: readonly string[] = settings.fallbackHotList,
): string {
  if (isHotCase(record, hotList)) return HOT_CASES;
  const year = yearOf(record.accident_date);
  return year === null ? UNDATED_CASES : String(year).padStart(4, "0");
}

/** Hot Cases first, undated last, years ascending in between. */
export function compareCaseGroups(a: string, b: string): number {
  if (a === b) return 0;
  if (a === HOT_CASES) return -1;
  if (b === HOT_CASES) return 1;
  if (a === UNDATED_CASES) return 1;
  if (b === UNDATED_CASES) return -1;
  const byYear = Number(a) - Number(b);
  if (Number.isFinite(byYear) && byYear !== 0) return byYear;
  return a < b ? -1 : 1;
}

export interface CaseGroup {
  label: string;
  cases: CaseListRecord[];
}

/** Cases grouped by `caseGroupOf`, groups in `compareCaseGroups` order, list order inside. */
export function groupCases(
  records: readonly CaseListRecord[],
  hotList: readonly string[] = settings.fallbackHotList,
): CaseGroup[] {
  const groups = new Map<string, CaseListRecord[]>();
  for (const record of records) {
    const label = caseGroupOf(record, hotList);
    const members = groups.get(label);
    if (members) members.push(record);
    else groups.set(label, [record]);
  }
  return [...groups.entries()]
    .sort(([a], [b]) => compareCaseGroups(a, b))
    .map(([label, cases]) => ({ label, cases }));
}
