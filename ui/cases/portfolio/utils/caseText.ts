import { captionDisplay } from "@/core/cases/captionDisplay";
import type { CaseListRecord } from "../types";
import { formatDateOfLoss } from "./dates";

/** The caption a case is shown under: its caption, else its claimant, through `captionDisplay`. */
export function caseCaption(record: CaseListRecord): string {
  return captionDisplay(record.case_caption || record.claimant_name || "");
}

/** The Case column's value: caption, claimant and index number, missing parts as empty text. */
export function caseColumnText(record: CaseListRecord): string {
  return `${record.case_caption ?? ""} ${record.claimant_name ?? ""} ${record.nyscef_index_number ?? ""}`;
}

/** Index number and court (else county), the present ones joined by " · ". */
export function caseVenueLine(record: CaseListRecord): string {
  return [record.nyscef_index_number, record.court || record.county].filter(Boolean).join(" · ");
}

/** "<n> doc" for one, "<n> docs" otherwise; null for 0 or a missing count. */
export function docCountLabel(count: number | null | undefined): string | null {
  if (typeof count !== "number" || !Number.isFinite(count) || count <= 0) return null;
  return count === 1 ? "1 doc" : `${count} docs`;
}

/** The card's second line: defendant, date of loss and document count, present parts joined. */
export function caseCardFacts(record: CaseListRecord): string {
  const date = formatDateOfLoss(record.accident_date);
  return [record.operating_entity, date === "—" ? null : date, docCountLabel(record.doc_count)]
    .filter(Boolean)
    .join(" · ");
}

/** Tooltip of the unread badge. */
export function unreadLabel(count: number): string {
  return count === 1 ? "1 unread message" : `${count} unread messages`;
}
