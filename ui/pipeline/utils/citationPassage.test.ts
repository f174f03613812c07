import { describe, expect, it, vi } from "vitest";
import type { CitationRecord } from "@/chat";
import { resolveCitationPassage } from "./citationPassage";

const CLEAN = "The plaintiff was standing on the third rung of the ladder when it shifted.";
const TEXT = `Deposition of J. Doe, page 4.\n${CLEAN}\nQ. And then?`;
const AT = TEXT.indexOf(CLEAN);

function located(start: unknown, end: unknown, extra: CitationRecord = {}): CitationRecord {
  return {
    ...extra,
    evidence_trace: { source: { source_location: { char_start: start, char_end: end } as never } },
  };
}

describe("resolveCitationPassage", () => {
  it.each<[string, CitationRecord, number | null, { text: string; source: string; issue: string }]>(
    [
      [
        "a clean quote as it is",
        { quote: `  ${CLEAN}\n` },
        9,
        { text: CLEAN, source: "snippet", issue: "" },
      ],
      [
        "the locator slice when there is no quote",
        located(AT, AT + CLEAN.length),
        9,
        { text: CLEAN, source: "locator", issue: "" },
      ],
      [
        "the locator slice over a quote that is too short",
        located(AT, AT + CLEAN.length, { quote: "third rung" }),
        9,
        { text: CLEAN, source: "locator", issue: "" },
      ],
      [
        "no passage for an inverted range",
        located(120, 100),
        9,
        { text: "", source: "none", issue: "no searchable passage" },
      ],
      [
        "the quote's own issue when the range is unusable",
        located("x", 100, { quote: "third rung" }),
        9,
        { text: "", source: "none", issue: "too short" },
      ],
      [
        "no passage without a document",
        located(AT, AT + CLEAN.length),
        null,
        { text: "", source: "none", issue: "no searchable passage" },
      ],
      [
        "the slice's own issue when it is noisy",
        located(0, 12),
        9,
        { text: "", source: "none", issue: "too short" },
      ],
      [
        "no passage for a range beyond the text",
        located(5000, 6000),
        9,
        { text: "", source: "none", issue: "no searchable passage" },
      ],
    ],
  )("gives %s", async (_name, citation, documentId, expected) => {
    const loadText = vi.fn(async () => TEXT);
    await expect(resolveCitationPassage(documentId, citation, loadText)).resolves.toEqual(expected);
  });

  it("reads no text for a clean quote and lets a failing text read propagate", async () => {
    const loadText = vi.fn(async () => {
      throw new Error("Document text error: 500");
    });
    await resolveCitationPassage(9, { quote: CLEAN }, loadText);
    expect(loadText).not.toHaveBeenCalled();
    await expect(resolveCitationPassage(9, located(0, 40), loadText)).rejects.toThrow(
      "Document text error: 500",
    );
  });
});
