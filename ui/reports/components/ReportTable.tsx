import { Link } from "react-router";
import type { ReportColumn, ReportRow, ReportTemplate } from "../types";
import { isMissing, isUnconfirmed, sourceTooltip } from "../utils/reportTable";
import { SourceDot } from "./SourceDot";

const CONFIRM_TIP = "AI-extracted — needs attorney confirmation";

function Cell({
  column,
  row,
  linkCases,
}: {
  column: ReportColumn;
  row: ReportRow;
  linkCases: boolean;
}) {
  const cell = row.cells[column.key];
  if (isMissing(cell) || !cell) return <span className="text-ink-500">—</span>;
  const display = cell.display ?? "";
  const ref = row.primary_ref;
  const value =
    column.type === "link" && ref?.kind === "case" && linkCases ? (
      <Link to={`/cases/${ref.id}`} className="text-accent underline-offset-2 hover:underline">
        {display}
      </Link>
    ) : (
      // Only a value with a very long unbroken run (a file name) may break inside a word.
      <span className={/\S{25,}/.test(display) ? "[overflow-wrap:anywhere]" : undefined}>
        {display}
      </span>
    );
  return (
    <span className="inline-flex items-center gap-1.5">
      {value}
      {cell.provenance ? (
        <SourceDot kind={cell.provenance.source_kind} title={sourceTooltip(cell)} />
      ) : null}
      {isUnconfirmed(column, cell) ? (
        <span className="text-[10px] text-partial">unconfirmed</span>
      ) : null}
    </span>
  );
}

/** The run's rows; link cells open the case only for roles that may open it. */
export function ReportTable({
  template,
  rows,
  linkCases,
}: {
  template: ReportTemplate;
  rows: ReportRow[];
  linkCases: boolean;
}) {
  if (rows.length === 0) return <p className="text-sm text-ink-600">No rows for this report.</p>;
  return (
    // Wide reports scroll sideways here; focus lets the keyboard scroll them.
    <div
      tabIndex={0}
      role="region"
      aria-label={`${template.title} table`}
      className="report-table-wrap overflow-x-auto rounded-lg border border-paper-border"
    >
      <table className="report-table w-full border-collapse text-left text-[13px]">
        <thead className="bg-paper-muted">
          <tr>
            {template.columns.map((c) => (
              <th key={c.key} scope="col" className="px-2.5 py-2 font-medium text-ink-700">
                {c.label}
                {c.requires_confirmation ? (
                  <span className="ml-0.5 text-partial" title={CONFIRM_TIP}>
                    *
                  </span>
                ) : null}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.row_id} className="border-t border-hairline-row">
              {template.columns.map((c) => (
                <td
                  key={c.key}
                  className={`px-2.5 py-1.5 align-top break-words text-ink-900 ${
                    c.type === "link" ? "min-w-[12rem]" : "max-w-[16rem]"
                  }`}
                >
                  <Cell column={c} row={row} linkCases={linkCases} />
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
