import { describe, expect, it } from "vitest";
import { resultsHeading, resultText, resultTone } from "./addDocuments";

describe("add-documents results", () => {
  it.each([
    [[{ status: "staged" }, { status: "staged" }], "2 documents staged in queue"],
    [
      [{ status: "staged" }, { status: "skipped" }],
      "1 document staged in queue · 1 skipped (duplicates)",
    ],
    [[{ status: "complete" }], "Document accepted"],
    [[{ status: "skipped" }, { status: "complete" }], "2 documents accepted"],
  ])("%j is headed %s", (answers, heading) => {
    expect(resultsHeading(answers)).toBe(heading);
  });

  it.each([
    [{ status: "skipped" }, "Already on file — skipped", "warning"],
    [
      { status: "staged", queue_position: 4 },
      "Staged — waiting in queue for processing (position #4)",
      "success",
    ],
    [
      { status: "complete", text_extracted: false },
      "Processed · needs review (no text extracted)",
      "warning",
    ],
    [{ status: "complete", requires_attention: true }, "Processed", "warning"],
    [{ status: "processing" }, "Processed", "success"],
  ])("%j reads %s", (answer, text, tone) => {
    expect(resultText(answer)).toBe(text);
    expect(resultTone(answer)).toBe(tone);
  });
});
