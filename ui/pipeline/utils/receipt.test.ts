import { describe, expect, it } from "vitest";
import type { CitationRecord, SourceLocation } from "@/chat";
import {
  dataRowsText,
  extractionLines,
  locatorConfidenceLine,
  locatorWindow,
  modelRunLine,
  passageWindow,
  receiptText,
  whereChips,
} from "./receipt";

const CLEAN = "The plaintiff was standing on the third rung of the ladder when it shifted.";
const withLocation = (location: SourceLocation, extra: CitationRecord = {}): CitationRecord => ({
  ...extra,
  evidence_trace: { source: { source_location: location } },
});

describe("text windows", () => {
  const text = `${"x".repeat(600)}MATCH${"y".repeat(600)}`;

  it("cuts up to 500 characters either side of the located range", () => {
    expect(locatorWindow(text, 600, 605)).toEqual({
      before: "x".repeat(500),
      match: "MATCH",
      after: "y".repeat(500),
    });
  });

  it.each([
    ["an empty text", "", 0, 5],
    ["a start beyond the text", "abc", 3, 5],
    ["a negative start", "abc", -1, 2],
    ["an end at the start", "abc", 1, 1],
    ["a missing end", "abc", 1, null],
  ])("has no locator window for %s", (_name, t, start, end) => {
    expect(locatorWindow(t, start, end)).toBeNull();
  });

  it("caps the end at the text length", () => {
    expect(locatorWindow("abcdef", 2, 99)).toEqual({ before: "ab", match: "cdef", after: "" });
  });

  it("finds the passage ignoring case, else by its first 90 characters", () => {
    expect(passageWindow("Before. the LADDER shifted. After.", "The ladder")?.match).toBe(
      "the LADDER",
    );
    const long = `${"w".repeat(90)} and a tail that the text does not contain`;
    const found = passageWindow(`head ${"w".repeat(90)} different tail`, long);
    expect(found?.match).toBe("w".repeat(90));
    expect(passageWindow("nothing here", "absent passage")).toBeNull();
  });
});

describe("receiptText", () => {
  const text = `Page 4.\n${CLEAN}\nQ. Next.`;
  const at = text.indexOf(CLEAN);

  it.each<[string, CitationRecord, Partial<ReturnType<typeof receiptText>>]>([
    [
      "a clean quote is the passage",
      { quote: CLEAN },
      { shownPassage: CLEAN, passageQuality: "readable passage" },
    ],
    [
      "the locator rebuilds a missing quote",
      withLocation({ char_start: at, char_end: at + CLEAN.length }),
      { shownPassage: CLEAN, passageQuality: "reconstructed from locator" },
    ],
    [
      "a short quote names its issue",
      { quote: "third rung" },
      {
        shownPassage: null,
        passageQuality: "too short",
        noisyNotice: "Evidence text is too short. Use the document location for verification.",
      },
    ],
    [
      "nothing located is not aligned",
      withLocation({ page_start: 2 }),
      { shownPassage: null, passageQuality: "not aligned", window: null },
    ],
  ])("%s", (_name, citation, expected) => {
    expect(receiptText(citation, text)).toMatchObject(expected);
  });
});

describe("whereChips", () => {
  it.each<[string, CitationRecord, number | null, string[]]>([
    [
      "a page range, Bates range, chunk and lines",
      withLocation(
        { page_start: 3, page_end: 5, bates_start: "D001", bates_end: "D003", line_start: 4 },
        { document_id: 41, chunk_index: 2 },
      ),
      null,
      ["Doc #41", "p.3-5", "Bates D001-D003", "Chunk 2", "Text lines 4"],
    ],
    [
      "an inferred page and the viewer's document",
      { quote: "as shown on page 7 of the report" },
      7,
      ["Doc #12", "p.7 inferred"],
    ],
    [
      "the citation's page, with equal ends collapsed",
      withLocation({ line_start: 8, line_end: 8 }, { document_id: 5, page: 6 }),
      6,
      ["Doc #5", "p.6", "Text lines 8"],
    ],
  ])("%s", (_name, citation, cited, expected) => {
    expect(whereChips(citation, 12, cited)).toEqual(expected);
  });
});

describe("receipt lines", () => {
  it.each([
    ["exact", "Exact text match"],
    ["normalized_whitespace", "Whitespace-normalized text match"],
    ["fuzzy_token_window", "Text location: fuzzy token window"],
    [undefined, null],
  ])("char_offsets %j → %j", (offsets, expected) => {
    const citation = withLocation({ confidence: offsets ? { char_offsets: offsets } : {} });
    expect(locatorConfidenceLine(citation)).toBe(expected);
  });

  it.each([
    [0, "none"],
    [1, "1 row"],
    [3, "3 rows"],
  ])("%i extraction rows read %j", (count, expected) => {
    expect(dataRowsText(count)).toBe(expected);
  });

  it("writes extraction and model-run lines from the fields present", () => {
    expect(
      extractionLines([
        { table: "injuries", row_id: 7, cite: "p.3" },
        { table: "dates", row_id: 2 },
      ]),
    ).toEqual(["injuries#7 p.3", "dates#2"]);
    expect(modelRunLine({ provider: "local", model: "extractive", context_tokens: 1800 })).toBe(
      "local / extractive · 1800 ctx",
    );
    expect(modelRunLine({ route: "case" })).toBe("case");
    expect(modelRunLine(null)).toBeNull();
  });
});
