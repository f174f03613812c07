/** Display forms shared by the case page's panels. */

import type { CaseRecord } from "./caseRecord";

/** Underscores to spaces, each word's first letter upper-case (pre_suit → Pre Suit). */
export function titleCaseEnum(value: string): string {
  return value
    .replace(/_/g, " ")
    .split(" ")
    .map((word) => (word ? word[0].toUpperCase() + word.slice(1) : word))
    .join(" ");
}

/** Lower-cased, then each word's first letter upper-case (KINGS → Kings). */
export function titleCase(value: string): string {
  return titleCaseEnum(value.toLowerCase());
}

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** A date-only text read at local midnight, any other text as an instant; null when unparsable. */
export function parseDate(value: unknown): Date | null {
  if (typeof value !== "string" || value.trim() === "") return null;
  const m = DATE_ONLY.exec(value.trim());
  const date = m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** en-US abbreviated month, day and year: "Mar 4, 2026". */
export function shortDate(date: Date): string {
  return date.toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric" });
}

/** MM/DD/YYYY of a date value, or null when it does not parse. */
export function numericDate(value: unknown): string | null {
  const date = parseDate(value);
  if (!date) return null;
  const mm = String(date.getMonth() + 1).padStart(2, "0");
  const dd = String(date.getDate()).padStart(2, "0");
  return `${mm}/${dd}/${date.getFullYear()}`;
}

/** "1 document", "1,204 documents". */
export function countPhrase(n: number, word: string, plural = `${word}s`): string {
  return `${n.toLocaleString("en-US")} ${n === 1 ? word : plural}`;
}

/** The later of the last analysis and the briefing date, of those that parse. */
export function freshnessDate(record: CaseRecord): Date | null {
  const candidates = [
    parseDate(record.document_intelligence?.last_analyzed_at),
    parseDate(record.case_briefing?.generated_at),
  ].filter((d): d is Date => d !== null);
  if (candidates.length === 0) return null;
  return candidates.reduce((a, b) => (b.getTime() > a.getTime() ? b : a));
}

/** "$1,000,000": en-US grouping, no decimals. */
export function money(amount: number): string {
  return `$${amount.toLocaleString("en-US", { maximumFractionDigits: 0 })}`;
}
