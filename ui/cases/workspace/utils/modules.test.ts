import { describe, expect, it } from "vitest";
import {
  DEFAULT_LAYOUT,
  applyModuleChange,
  layoutOfPrefs,
  moduleDocuments,
  moduleWorkflows,
  modulesOfDocument,
  prefsWithModuleChange,
  provenanceLine,
} from "./modules";

describe("modulesOfDocument", () => {
  it.each([
    ["a court order", { document_type: "court_order" }, ["motion_practice"]],
    [
      "an unknown type (miscellaneous family)",
      { document_type: "zzz_nothing" },
      ["motion_practice"],
    ],
    ["no type at all", {}, ["motion_practice"]],
    ["the AI class when no type is set", { ai_doc_class: "deposition_transcript" }, ["discovery"]],
    [
      "the type before the AI class",
      { document_type: "court_order", ai_doc_class: "deposition_transcript" },
      ["motion_practice"],
    ],
    ["an incident report", { document_type: "incident_report" }, ["investigation"]],
  ])("puts %s in %j", (_name, doc, expected) => {
    expect(modulesOfDocument(doc)).toEqual(expected);
  });

  it("never puts a document in Drafts & Deliverables", () => {
    expect(moduleDocuments([{ document_type: "court_order" }, {}], "work_product").total).toBe(0);
  });
});

describe("moduleDocuments", () => {
  it("counts every member and keeps the four most recently ingested, newest first", () => {
    const docs = ["2026-01-03", "2026-03-01", "2025-12-31", "2026-02-10", "2026-01-20"].map(
      (created_at, i) => ({ id: i + 1, document_type: "court_order", created_at }),
    );
    const { total, recent } = moduleDocuments(
      [...docs, { id: 9, document_type: "incident_report", created_at: "2027-01-01" }],
      "motion_practice",
    );
    expect(total).toBe(5);
    expect(recent.map((d) => d.id)).toEqual([2, 4, 5, 1]);
  });
});

describe("moduleWorkflows", () => {
  const templates = [
    { id: "chronology", title: "Incident chronology", category: "investigation" },
    { id: "tender", title: "Tender", category: "coverage" },
    { id: "report", title: "Initial report", category: "work_product" },
    { id: "odd", title: "Odd", category: "other" },
  ];
  it.each([
    ["investigation", false, ["chronology"]],
    ["discovery", false, []],
    ["work_product", false, ["tender", "report"]],
    ["work_product", true, []],
    ["investigation", true, []],
  ] as const)("offers %s (read-only %s) %j", (key, readOnly, ids) => {
    expect(moduleWorkflows(templates, key, readOnly).map((t) => t.id)).toEqual(ids);
  });
});

describe("module layout", () => {
  it.each([
    ["nothing stored", {}, DEFAULT_LAYOUT],
    ["a malformed member", { case_modules: "x" }, DEFAULT_LAYOUT],
    [
      "only true keys",
      { case_modules: { collapsed: { discovery: true, investigation: false }, hidden: [] } },
      { collapsed: { discovery: true }, hidden: {} },
    ],
  ])("reads %s", (_name, prefs, expected) => {
    expect(layoutOfPrefs(prefs)).toEqual(expected);
  });

  it("toggles collapse, hides and shows", () => {
    let layout = applyModuleChange(DEFAULT_LAYOUT, { kind: "collapse", key: "discovery" });
    expect(layout.collapsed).toEqual({ discovery: true });
    layout = applyModuleChange(layout, { kind: "collapse", key: "discovery" });
    expect(layout.collapsed).toEqual({});
    layout = applyModuleChange(layout, { kind: "hide", key: "discovery" });
    expect(layout.hidden).toEqual({ discovery: true });
    layout = applyModuleChange(layout, { kind: "show", key: "discovery" });
    expect(layout.hidden).toEqual({});
    expect("discovery" in layout.hidden).toBe(false);
  });

  it("writes the whole preferences object with only case_modules changed", () => {
    const prefs = {
      theme: "dark",
      other: { kept: 1 },
      case_modules: { collapsed: { investigation: true }, hidden: {}, note: "kept" },
    };
    expect(prefsWithModuleChange(prefs, { kind: "hide", key: "discovery" })).toEqual({
      theme: "dark",
      other: { kept: 1 },
      case_modules: {
        collapsed: { investigation: true },
        hidden: { discovery: true },
        note: "kept",
      },
    });
    expect(prefs.case_modules.hidden).toEqual({});
  });
});

describe("provenanceLine", () => {
  const pulse = (projection: Record<string, unknown>) => ({
    case_id: 12,
    projection_freshness: [
      { projection: "other", rows: 3 },
      { projection: "deposition_intelligence", ...projection },
    ],
  });
  it.each([
    ["no projection", { case_id: 12 }, null],
    ["a projection without rows", pulse({ rows: 0 }), null],
    [
      "one current row, never built",
      pulse({ rows: 1, stale: false }),
      { state: "Current", detail: "1 row", evidenceUpdated: null },
    ],
    [
      "stale rows with dates",
      pulse({
        rows: 14,
        stale: true,
        last_built_at: "2026-03-04",
        latest_assertion_at: "2026-03-09",
      }),
      {
        state: "Stale",
        detail: "14 rows · built Mar 4, 2026",
        evidenceUpdated: "evidence updated Mar 9, 2026",
      },
    ],
  ])("for %s", (_name, value, expected) => {
    expect(provenanceLine(value)).toEqual(expected);
  });
});
