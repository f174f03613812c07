import { describe, expect, it } from "vitest";
import { ApiError } from "@/core/api/ApiError";
import {
  processingBadges,
  reprocessErrorText,
  reprocessFailure,
  REPROCESS_UNAVAILABLE,
} from "./badges";
import { docId } from "./record";

const labels = (doc: Record<string, unknown>) => processingBadges(doc).map((b) => b.label);

describe("processing badges", () => {
  it.each([
    [{}, []],
    [{ filename: "x.pdf" }, []],
    [
      {
        source: "NYSCEF",
        classification_method: "llm",
        lex_subtype: "complaint",
        classification_confidence: 0.64,
        confirmed_document_type: "complaint",
        document_type: "complaint",
        operational_state: "complete",
        has_intelligence: true,
      },
      [
        "NYSCEF",
        "LLM",
        "Lex: Complaint",
        "64%",
        "Needs review",
        "✓ Confirmed",
        "Intelligence current",
      ],
    ],
    [{ source: "Google_Drive", classification_confidence: 1.4 }, ["Google Drive", "100%"]],
    [{ classification_confidence: -0.2 }, ["0%", "Needs review"]],
    [{ has_intelligence: true }, ["Fully processed"]],
    [{ has_chunks: true, text_extracted: true }, ["Chat only"]],
    [{ text_extracted: true }, ["Not indexed"]],
    [{ text_extracted: false }, ["Needs OCR"]],
    [{ operational_state: "something_new", text_extracted: false }, ["Needs OCR"]],
    // Filed as medical (its own type) while Lex says commencement.
    [
      { document_type: "medical_record", lex_subtype: "complaint" },
      ["Lex: Complaint", "Needs review"],
    ],
  ])("%j → %j", (doc, expected) => {
    expect(labels(doc)).toEqual(expected);
  });
});

describe("reprocess outcome", () => {
  it.each([
    [{ ok: true, status: "reprocessing" }, null],
    [{ status: "reprocessing" }, null],
    [{ ok: false, detail: "Stored file is gone" }, "Stored file is gone"],
    [{ status: "not_implemented", reason: "no OCR here" }, "no OCR here"],
    [{ ok: false }, REPROCESS_UNAVAILABLE],
  ])("%j → %j", (answer, expected) => {
    expect(reprocessFailure(answer)).toBe(expected);
  });

  it("a 404 reads as unavailable; another failure keeps its message", () => {
    expect(reprocessErrorText(new ApiError("Not found", 404))).toBe(REPROCESS_UNAVAILABLE);
    expect(reprocessErrorText(new ApiError("Busy", 503))).toBe("Busy");
  });
});

describe("document id", () => {
  it.each([
    [{ document_id: 5, id: 9 }, 5],
    [{ id: 9 }, 9],
    [{ document_id: "12" }, 12],
    [{ document_id: 0, id: 3 }, null],
    [{ id: -4 }, null],
    [{ id: 2.5 }, null],
    [{ id: "abc" }, null],
    [{}, null],
  ])("%j → %j", (doc, expected) => {
    expect(docId(doc)).toBe(expected);
  });
});
