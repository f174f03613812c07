import type { ReportCell, ReportColumn, ReportRun, ReportTemplate } from "../types";

export interface ReportTable {
  headers: string[];
  rows: string[][];
}

/** True when the cell counts as missing: absent from the row, or marked missing. */
export function isMissing(cell: ReportCell | undefined): boolean {
  return !cell || cell.missing === true;
}

/**
 * The run as plain text: the column labels in order, then per row and column the empty text
 * for a missing cell, else its `display` (empty when absent).
 */
export function reportTable(template: ReportTemplate, run: ReportRun): ReportTable {
  const columns: ReportColumn[] = template.columns;
  return {
    headers: columns.map((c) => c.label),
    rows: run.rows.map((row) =>
      columns.map((c) => {
        const cell = row.cells[c.key];
        return isMissing(cell) ? "" : (cell?.display ?? "");
      }),
    ),
  };
}

const NUMBER = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

/**
 * A value a spreadsheet would not run as a formula: one starting with "=", "+", "-", "@", a tab
 * or a carriage return gets a leading apostrophe, unless it is a plain number ("-5", "-3.5").
 */
export function neutraliseFormula(value: string): string {
  if (!/^[=+\-@\t\r]/.test(value)) return value;
  if (NUMBER.test(value)) return value;
  return `'${value}`;
}

/** The table as tab-separated text: headers first, one line per row, no quoting. */
export function toTsv(table: ReportTable): string {
  return [table.headers, ...table.rows]
    .map((line) => line.map(neutraliseFormula).join("\t"))
    .join("\n");
}

function csvField(value: string): string {
  const safe = neutraliseFormula(value);
  return /[",\n]/.test(safe) ? `"${safe.replace(/"/g, '""')}"` : safe;
}

/** UTF-8 byte-order mark, so spreadsheet programs read the file as UTF-8. */
export const CSV_BOM = "\uFEFF";

/** The table as comma-separated text, starting with the byte-order mark. */
export function toCsv(table: ReportTable): string {
  return (
    CSV_BOM + [table.headers, ...table.rows].map((line) => line.map(csvField).join(",")).join("\n")
  );
}

/** "<template id>_<first 8 of run_id, else run>.csv". */
export function csvFileName(templateId: string, runId: string | undefined | null): string {
  const part = runId ? runId.slice(0, 8) : "run";
  return `${templateId}_${part}.csv`;
}

export const SOURCE_KINDS = [
  { kind: "document", label: "From document" },
  { kind: "user_confirmed", label: "Attorney-confirmed" },
  { kind: "derived", label: "Computed" },
  { kind: "pipeline", label: "From pipeline" },
  { kind: "external", label: "External" },
] as const;

/** The source key label of a kind; an unlisted kind is labelled by its own value. */
export function sourceLabel(kind: string): string {
  return SOURCE_KINDS.find((k) => k.kind === kind)?.label ?? kind;
}

/** The source dot's tooltip: label, note, "as of <date>", "confidence <n>%", joined by " · ". */
export function sourceTooltip(cell: ReportCell): string {
  const parts: string[] = [];
  const p = cell.provenance;
  if (p) {
    parts.push(sourceLabel(p.source_kind));
    if (p.note) parts.push(p.note);
    if (p.as_of) parts.push(`as of ${p.as_of.slice(0, 10)}`);
  }
  if (typeof cell.confidence === "number") {
    parts.push(`confidence ${Math.round(cell.confidence * 100)}%`);
  }
  return parts.join(" · ");
}

/** "unconfirmed" follows the dot when the column needs confirmation the value does not have. */
export function isUnconfirmed(column: ReportColumn, cell: ReportCell | undefined): boolean {
  if (!column.requires_confirmation || isMissing(cell) || !cell?.provenance) return false;
  return cell.provenance.source_kind !== "user_confirmed";
}

const STATUS_LABELS: Record<string, string> = {
  complete: "Complete",
  partial: "Partial",
  failed: "Failed",
};

export function statusLabel(status: string | undefined | null): string {
  return (status && STATUS_LABELS[status]) || "—";
}

/** "<n> row" or "<n> rows". */
export function rowCountText(n: number): string {
  return `${n} ${n === 1 ? "row" : "rows"}`;
}

/** The message of a failed run: 404, 405 and 501 mean the report has no data builder. */
export function runErrorMessage(error: unknown): string {
  const status = (error as { status?: unknown } | null)?.status;
  if (status === 404 || status === 405 || status === 501) {
    return "This report has no data builder yet — it is not available to run.";
  }
  const message = error instanceof Error ? error.message : "";
  return message || "Could not run report";
}
