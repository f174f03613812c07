import { describe, expect, it } from "vitest";
import {
  allTypeKeys,
  documentTypeLabel,
  familyColor,
  familyLabel,
  familyOfDocument,
  familyOfType,
  isLexUnmapped,
  lexSubtype,
  normalizeTypeKey,
  siblingTypes,
} from "./taxonomy";
import { FAMILIES } from "./taxonomyData";

describe("document taxonomy", () => {
  it("holds nineteen families and 183 distinct type keys", () => {
    expect(FAMILIES).toHaveLength(19);
    expect(new Set(allTypeKeys()).size).toBe(183);
  });

  it.each([
    ["Lex: Notice-of Claim", "notice_of_claim", "Notice of Claim", "FAM-COMMENCE"],
    ["court_order", "court_order", "Order", "FAM-COURT_ORDER"],
    ["ebt", "ebt", "EBT (generic)", "FAM-DEPOSITION"],
    ["osha_form_x", "osha_form_x", "OSHA Form X", "FAM-MISC"],
    ["lex_msj_bop", "lex_msj_bop", "MSJ BOP", "FAM-MISC"],
    ["  Workers' Comp Filing ", "workers_comp_filing", "Workers' Comp Filing", "FAM-WORKERS_COMP"],
  ])("%s", (value, key, label, family) => {
    expect(normalizeTypeKey(value)).toBe(key);
    expect(documentTypeLabel(value)).toBe(label);
    expect(familyOfType(value)).toBe(family);
  });

  it("labels values that are not text 'unknown' and passes unknown family keys through", () => {
    expect(documentTypeLabel(7)).toBe("unknown");
    expect(familyLabel("Not a family")).toBe("Not a family");
    expect(familyColor("nope")).toBe("#94a3b8");
  });

  it.each([
    [
      "an unclassified type with a legacy Lex group",
      { document_type: "unclassified", lex_family: "INCIDENT & Safety" },
      "FAM-SAFETY",
    ],
    ["neither", { document_type: "unclassified" }, "FAM-MISC"],
    [
      "a confirmed type over the stored one",
      { confirmed_document_type: "ime_report", document_type: "complaint" },
      "FAM-MEDICAL",
    ],
    ["a Lex record's subtype", { lex: { subtype: "msj_reply" } }, "FAM-MOTION"],
    ["a Lex record that is a list", { lex: [{ family: "Discovery" }] }, "FAM-MISC"],
  ])("familyOfDocument: %s", (_name, doc, family) => {
    expect(familyOfDocument(doc)).toBe(family);
  });

  it("tells a Lex subtype outside the family table apart", () => {
    expect(lexSubtype({ lex_classification: { type: "x" }, lex: { tag: "Motion" } })).toBe(
      "motion",
    );
    expect(isLexUnmapped({ lex_subtype: "motion" })).toBe(true);
    expect(isLexUnmapped({ lex_subtype: "msj_reply" })).toBe(false);
  });

  it("lists the fourteen other court-order keys sorted by label", () => {
    const siblings = siblingTypes("order");
    expect(siblings).toHaveLength(14);
    expect(siblings).not.toContain("order");
    const labels = siblings.map(documentTypeLabel);
    expect([...labels].sort((a, b) => a.localeCompare(b))).toEqual(labels);
  });
});
