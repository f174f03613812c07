import type { CaseListRecord } from "../types";
import { caseColumnText } from "./caseText";
import { formatDateOfLoss, localDayKey, yearOf } from "./dates";

/** The words of a quick-filter text: split at whitespace, lower-cased. */
export function quickFilterWords(text: string): string[] {
  return text
    .toLowerCase()
    .split(/\s+/)
    .filter((word) => word !== "");
}

/**
 * The values of the grid's visible data columns as one lower-case text: the Case text, defendant,
 * county, policy year, the date of loss both as stored (YYYY-MM-DD) and as shown (MM/DD/YYYY),
 * and the document count. Values are separated by a line break so a word never matches across two
 * columns.
 */
export function quickFilterText(
  record: CaseListRecord,
  policyYear: number | null = yearOf(record.accident_date),
): string {
  return [
    caseColumnText(record),
    record.operating_entity ?? "",
    record.county ?? "",
    policyYear ?? "",
    record.accident_date ?? "",
    localDayKey(record.accident_date) !== null ? formatDateOfLoss(record.accident_date) : "",
    record.doc_count ?? "",
  ]
    .join("\n")
    .toLowerCase();
}

/** Whether every word occurs somewhere in the row's quick-filter text. */
export function matchesQuickFilter(text: string, words: readonly string[]): boolean {
  for (const word of words) if (!text.includes(word)) return false;
  return true;
}

const CARD_FIELDS = [
  "case_caption",
  "claimant_name",
  "nyscef_index_number",
  "operating_entity",
  "county",
  "court",
] as const;

/** Card-list filter: the trimmed, lower-cased search is contained in the joined present fields. */
export function cardMatches(record: CaseListRecord, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (needle === "") return true;
  return CARD_FIELDS.map((field) => record[field])
    .filter((value) => value !== null && value !== undefined && value !== "")
    .join(" ")
    .toLowerCase()
    .includes(needle);
}

/** Text filter of one grid column: the value's text contains the filter, ignoring case. */
export function columnTextMatches(value: unknown, filter: string): boolean {
  const needle = filter.trim().toLowerCase();
  if (needle === "") return true;
  if (value === null || value === undefined) return false;
  return String(value).toLowerCase().includes(needle);
}
