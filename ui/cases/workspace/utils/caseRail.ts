/** A row of the case list as the rail reads it. */
export interface RailCase {
  id: number;
  case_caption?: string | null;
  claimant_name?: string | null;
  county?: string | null;
  defense_firm?: string | null;
  doc_count?: number | null;
  docket_entry_count?: number | null;
  last_docket_count?: number | null;
}

/** Rows whose caption (else claimant) contains the trimmed filter text, any letter case. */
export function filterRail<T extends RailCase>(rows: readonly T[], filter: string): T[] {
  const needle = filter.trim().toLowerCase();
  if (!needle) return [...rows];
  return rows.filter((row) =>
    (row.case_caption || row.claimant_name || "").toLowerCase().includes(needle),
  );
}

const count = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? v : 0);

/** "Awaiting records", "<docs> acquired · <docket> docket" or "<docs> docs". */
export function railRecordsLabel(row: RailCase): string {
  const docs = count(row.doc_count);
  const docket =
    typeof row.docket_entry_count === "number"
      ? row.docket_entry_count
      : count(row.last_docket_count);
  if (docs === 0 && docket === 0) return "Awaiting records";
  if (docket > docs) return `${docs} acquired · ${docket} docket`;
  return `${docs} docs`;
}

export function railVenue(row: RailCase): string {
  return row.county || row.defense_firm || "Venue not on file";
}
