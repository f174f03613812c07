import { describe, expect, it } from "vitest";
import { documentTaxonomy } from "@/chat";
import {
  confidencePercent,
  confidenceTone,
  correctionDescription,
  methodLabel,
  searchTypes,
  suggestionsFor,
} from "./typeCorrection";

describe("suggestionsFor", () => {
  it("drops repeats of the current type, unknown keys and entries without a type", () => {
    const picked = suggestionsFor(
      [
        { document_type: "complaint", confidence: 0.9 },
        { document_type: "made_up_type", confidence: 0.8 },
        { document_type: null, confidence: 0.7 },
        { document_type: "summons", confidence: 0.4 },
        { document_type: "court_order", confidence: 0.3 }, // an alias, not a table key
      ],
      "complaint",
    );
    expect(picked).toEqual([{ type: "summons", confidence: 0.4 }]);
  });

  it("keeps the first three of five valid alternatives, in order", () => {
    const five = ["answer", "summons", "order", "judgment", "email"].map((document_type, i) => ({
      document_type,
      confidence: 0.5 - i / 10,
    }));
    expect(suggestionsFor(five, "complaint").map((s) => s.type)).toEqual([
      "answer",
      "summons",
      "order",
    ]);
  });

  it("counts only offered rows towards the three", () => {
    const alternatives = [
      { document_type: "complaint" },
      { document_type: "nonsense" },
      { document_type: "answer" },
      { document_type: "summons" },
      { document_type: "order" },
    ];
    expect(suggestionsFor(alternatives, "complaint").map((s) => s.type)).toEqual([
      "answer",
      "summons",
      "order",
    ]);
  });

  it("gives nothing for no alternatives", () => {
    expect(suggestionsFor(null, "complaint")).toEqual([]);
  });
});

describe("searchTypes", () => {
  const label = (type: string) => documentTaxonomy.documentTypeLabel(type).toLowerCase();

  it.each(["bop", "BOP", "  Bop "])("%j lists the BOP types in taxonomy order", (text) => {
    const found = searchTypes(text, "unknown");
    expect(found.length).toBeGreaterThan(0);
    expect(found.length).toBeLessThanOrEqual(20);
    expect(found.every((type) => label(type).includes("bop"))).toBe(true);
    const order = documentTaxonomy.allTypeKeys();
    expect([...found].sort((a, b) => order.indexOf(a) - order.indexOf(b))).toEqual(found);
  });

  it("never lists the current type", () => {
    expect(searchTypes("bop", "supplemental_bop")).not.toContain("supplemental_bop");
    expect(searchTypes("bop", "unknown")).toContain("supplemental_bop");
  });

  it("stops at 20 results for a broad text", () => {
    const broad = searchTypes("e", "unknown");
    expect(broad).toHaveLength(20);
    expect(broad).toEqual(
      documentTaxonomy
        .allTypeKeys()
        .filter((type) => label(type).includes("e"))
        .slice(0, 20),
    );
  });

  it.each(["", "   "])("gives nothing for the blank text %j", (text) => {
    expect(searchTypes(text, "unknown")).toEqual([]);
  });
});

describe("correctionDescription", () => {
  const LABEL = "Bill of Particulars";
  it.each([
    [
      "two kinds cleared, nothing scheduled",
      { intelligence_deleted: { facts: 3, dates: 1 }, reextraction_scheduled: false },
      "Set to Bill of Particulars. 4 derived intelligence rows cleared for rebuild. Re-extraction not scheduled — run Update Intelligence to rebuild.",
    ],
    [
      "nothing cleared or scheduled",
      { intelligence_deleted: {}, reextraction_scheduled: false },
      "Set to Bill of Particulars.",
    ],
    ["nothing cleared, answer without the fields", {}, "Set to Bill of Particulars."],
    [
      "one row cleared, job queue",
      {
        intelligence_deleted: { document_intelligence: 1 },
        reextraction_scheduled: true,
        reextraction_runner: "job_queue",
      },
      "Set to Bill of Particulars. 1 derived intelligence row cleared for rebuild. Re-extraction queued.",
    ],
    [
      "durable runner",
      {
        intelligence_deleted: { facts: 2 },
        reextraction_scheduled: true,
        reextraction_runner: "temporal",
      },
      "Set to Bill of Particulars. 2 derived intelligence rows cleared for rebuild. Re-extraction queued (durable).",
    ],
    [
      "scheduled though nothing was cleared",
      { intelligence_deleted: { facts: 0 }, reextraction_scheduled: true },
      "Set to Bill of Particulars. Re-extraction queued.",
    ],
    [
      "counts that are not numbers count 0",
      {
        intelligence_deleted: { facts: "5", dates: null, notes: 2 },
        reextraction_scheduled: false,
      },
      "Set to Bill of Particulars. 2 derived intelligence rows cleared for rebuild. Re-extraction not scheduled — run Update Intelligence to rebuild.",
    ],
  ])("%s", (_name, result, expected) => {
    expect(correctionDescription(result, LABEL)).toBe(expected);
  });
});

describe("badges", () => {
  it.each([
    [0.85, "high", 85],
    [0.849, "middle", 85],
    [0.7, "middle", 70],
    [0.699, "low", 70],
    [1.4, "high", 100],
    [-0.2, "low", 0],
  ] as const)("confidence %s is %s at %s%%", (confidence, tone, percent) => {
    expect(confidenceTone(confidence)).toBe(tone);
    expect(confidencePercent(confidence)).toBe(percent);
  });

  it.each([
    ["rule", "Rule"],
    ["llm", "LLM"],
    ["junk_filter", "Junk filter"],
    ["knn", "kNN"],
    ["manual", "manual"],
  ])("method %s reads %s", (method, label) => {
    expect(methodLabel(method)).toBe(label);
  });
});
