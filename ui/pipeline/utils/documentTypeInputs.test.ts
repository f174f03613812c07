import { describe, expect, it } from "vitest";
import { documentTypeInputs } from "./documentTypeInputs";

describe("documentTypeInputs", () => {
  it.each([
    [{ id: 4, document_type: "complaint", ai_doc_class: "summons" }, "complaint"],
    [{ id: 4, document_type: null, ai_doc_class: "summons" }, "summons"],
    [{ id: 4, document_type: "  ", ai_doc_class: "" }, "unknown"],
    [{ id: 4 }, "unknown"],
  ])("%j has the type %s", (record, type) => {
    expect(documentTypeInputs(record).currentType).toBe(type);
  });

  it("reads the classifier's fields and keeps only alternatives that are records", () => {
    expect(
      documentTypeInputs({
        document_id: 9,
        classification_confidence: 0.72,
        classification_method: "llm",
        classification_alternatives: [{ document_type: "answer", confidence: 0.2 }, "x", null],
      }),
    ).toEqual({
      documentId: 9,
      currentType: "unknown",
      confidence: 0.72,
      method: "llm",
      alternatives: [{ document_type: "answer", confidence: 0.2 }],
    });
  });

  it("has no confidence or method when the record gives none usable", () => {
    const inputs = documentTypeInputs({ id: 1, classification_confidence: "0.9" });
    expect([inputs.confidence, inputs.method, inputs.alternatives]).toEqual([null, null, []]);
  });
});
