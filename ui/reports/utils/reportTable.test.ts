import { describe, expect, it } from "vitest";
import type { ReportRun, ReportTemplate } from "../types";
import {
  CSV_BOM,
  csvFileName,
  isUnconfirmed,
  neutraliseFormula,
  reportTable,
  runErrorMessage,
  sourceLabel,
  sourceTooltip,
  statusLabel,
  toCsv,
  toTsv,
} from "./reportTable";

const TEMPLATE: ReportTemplate = {
  id: "cases_by_stage_county",
  title: "Cases",
  runnable: true,
  columns: [
    { key: "case", label: "Case", type: "link" },
    { key: "county", label: "County" },
    { key: "note", label: "Note" },
  ],
};

function run(cells: Record<string, ReportRun["rows"][number]["cells"]>): ReportRun {
  return {
    run_id: "0123456789abcdef",
    status: "complete",
    generated_at: "2027-01-02T10:00:00Z",
    rows: Object.entries(cells).map(([row_id, c]) => ({ row_id, cells: c })),
  };
}

describe("reportTable", () => {
  it("gives labels as headers and display per column, empty for missing or absent cells", () => {
    const table = reportTable(
      TEMPLATE,
      run({
        a: { case: { display: "Ruiz v. Acme" }, county: { display: "Kings", missing: true } },
        b: { case: {}, note: { display: "ok" } },
      }),
    );
    expect(table).toEqual({
      headers: ["Case", "County", "Note"],
      rows: [
        ["Ruiz v. Acme", "", ""],
        ["", "", "ok"],
      ],
    });
  });
});

describe("neutraliseFormula", () => {
  it.each([
    ["=SUM(A1)", "'=SUM(A1)"],
    ["+A1", "'+A1"],
    ["@x", "'@x"],
    ["-A1", "'-A1"],
    ["\tlead", "'\tlead"],
    ["\rlead", "'\rlead"],
    ["-5", "-5"],
    ["-3.5", "-3.5"],
    ["+7", "+7"],
    ["$1,000,000", "$1,000,000"],
    ["Kings", "Kings"],
    ["", ""],
  ])("%j → %j", (value, expected) => {
    expect(neutraliseFormula(value)).toBe(expected);
  });
});

describe("copy and CSV", () => {
  const table = {
    headers: ["Case", "Note"],
    rows: [
      ["A, B", 'say "hi"'],
      ["line\nbreak", "=SUM(A1)"],
      ["-3.5", "plain"],
    ],
  };

  it("tab-separates without quoting, formulas neutralised", () => {
    expect(toTsv(table)).toBe('Case\tNote\nA, B\tsay "hi"\nline\nbreak\t\'=SUM(A1)\n-3.5\tplain');
  });

  it("quotes commas, line feeds and quotes, starts with the byte-order mark", () => {
    const csv = toCsv(table);
    expect(csv.startsWith(CSV_BOM)).toBe(true);
    expect(csv.charCodeAt(0)).toBe(0xfeff);
    expect(csv.slice(1)).toBe(
      'Case,Note\n"A, B","say ""hi"""\n"line\nbreak",\'=SUM(A1)\n-3.5,plain',
    );
  });

  it("an apostrophe-led formula holding a comma is still quoted", () => {
    expect(toCsv({ headers: ["x"], rows: [["=A1,B1"]] }).slice(1)).toBe('x\n"\'=A1,B1"');
  });

  it.each([
    ["0123456789abcdef", "cases_by_stage_county_01234567.csv"],
    [undefined, "cases_by_stage_county_run.csv"],
    ["", "cases_by_stage_county_run.csv"],
  ])("file name for run_id %j is %j", (runId, name) => {
    expect(csvFileName("cases_by_stage_county", runId)).toBe(name);
  });
});

describe("source dots", () => {
  it.each([
    [
      { display: "x", confidence: 0.875, provenance: { source_kind: "document", note: "p. 3" } },
      "From document · p. 3 · confidence 88%",
    ],
    [
      {
        display: "x",
        provenance: { source_kind: "user_confirmed", as_of: "2026-03-04T10:00:00Z" },
      },
      "Attorney-confirmed · as of 2026-03-04",
    ],
    [{ display: "x", provenance: { source_kind: "mystery", note: "" } }, "mystery"],
  ])("tooltip of %j", (cell, text) => {
    expect(sourceTooltip(cell)).toBe(text);
  });

  it.each([
    ["document", "From document"],
    ["user_confirmed", "Attorney-confirmed"],
    ["derived", "Computed"],
    ["pipeline", "From pipeline"],
    ["external", "External"],
    ["other", "other"],
  ])("%s is labelled %s", (kind, label) => {
    expect(sourceLabel(kind)).toBe(label);
  });

  it.each([
    [true, "document", true],
    [true, "user_confirmed", false],
    [false, "document", false],
  ])("confirmation needed %s, kind %s → unconfirmed %s", (needs, kind, expected) => {
    expect(
      isUnconfirmed(
        { key: "k", label: "K", requires_confirmation: needs },
        { display: "v", provenance: { source_kind: kind } },
      ),
    ).toBe(expected);
  });
});

describe("labels and errors", () => {
  it.each([
    ["complete", "Complete"],
    ["partial", "Partial"],
    ["failed", "Failed"],
    ["queued", "—"],
    [undefined, "—"],
  ])("status %j reads %j", (status, label) => {
    expect(statusLabel(status)).toBe(label);
  });

  it.each([
    [Object.assign(new Error("Not Found"), { status: 404 }), "no builder"],
    [Object.assign(new Error("x"), { status: 405 }), "no builder"],
    [Object.assign(new Error("x"), { status: 501 }), "no builder"],
    [Object.assign(new Error("Unknown filter"), { status: 422 }), "Unknown filter"],
    [Object.assign(new Error(""), { status: 500 }), "Could not run report"],
  ])("run error %#", (error, expected) => {
    const text =
      expected === "no builder"
        ? "This report has no data builder yet — it is not available to run."
        : expected;
    expect(runErrorMessage(error)).toBe(text);
  });
});
