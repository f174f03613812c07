import { documentIdOf, documentsOf, type CaseRecord } from "./caseRecord";
import { parseDate, shortDate } from "./format";

/** One correction of a field as its card shows it. */
export interface CorrectionItem {
  key: string;
  /** "<old> → <new>", each in the field's display form; a missing old value is "Not on file". */
  change: string;
  /** "<who> · <short date>"; who is "Unknown" without a name, the date left out when unparsable. */
  byline: string;
  /** The source document's name and the source note, joined by " — "; null when neither. */
  source: string | null;
}

const nonEmpty = (v: unknown): string | null =>
  typeof v === "string" && v.trim() !== "" ? v : null;

function documentName(record: CaseRecord, id: number): string {
  const doc = documentsOf(record).find((d) => documentIdOf(d) === id);
  return nonEmpty(doc?.original_filename) ?? nonEmpty(doc?.filename) ?? `Document #${id}`;
}

/** The record's corrections of one field, newest first as the record holds them. */
export function correctionHistory(
  record: CaseRecord,
  field: string,
  display: (value: string) => string = (v) => v,
): CorrectionItem[] {
  const entries = Array.isArray(record.field_corrections) ? record.field_corrections : [];
  return entries
    .filter((e) => e && e.field === field)
    .map((e, i) => {
      const from = nonEmpty(e.old_value);
      const to = nonEmpty(e.new_value);
      const at = parseDate(e.at);
      const docId =
        typeof e.source_document_id === "number" && e.source_document_id > 0
          ? e.source_document_id
          : null;
      const sources = [docId ? documentName(record, docId) : null, nonEmpty(e.source_note)];
      const source = sources.filter((s): s is string => s !== null).join(" — ");
      return {
        key: `${e.id ?? "c"}-${i}`,
        change: `${from ? display(from) : "Not on file"} → ${to ? display(to) : "Not on file"}`,
        byline: [nonEmpty(e.corrected_by) ?? "Unknown", at ? shortDate(at) : null]
          .filter(Boolean)
          .join(" · "),
        source: source || null,
      };
    });
}
