import { describe, expect, it } from "vitest";
import { briefingCitations, briefingSections, cleanSectionLines } from "./briefing";

describe("briefingSections", () => {
  it.each<[string, string, { title: string; lines: string[] }[]]>([
    [
      "a text without headers is one Summary",
      "Plaintiff fell.\nNo witness.",
      [{ title: "Summary", lines: ["Plaintiff fell.", "No witness."] }],
    ],
    [
      "a first-line header leaves no Summary",
      "== SECTION 1: Liability ==\nLadder slipped.",
      [{ title: "Liability", lines: ["Ladder slipped."] }],
    ],
    [
      "lines before the first header are the Summary",
      "Intro.\n=== SECTION 2 : Damages ===\nSurgery.\n==Exposure==\nHigh.",
      [
        { title: "Summary", lines: ["Intro."] },
        { title: "Damages", lines: ["Surgery."] },
        { title: "Exposure", lines: ["High."] },
      ],
    ],
    [
      "blank sections are dropped",
      "== SECTION 1: Empty ==\n  \n== SECTION 2: Facts ==\nA fact.",
      [{ title: "Facts", lines: ["A fact."] }],
    ],
    [
      "a single equals sign is no header",
      "= Not a header =\nText.",
      [{ title: "Summary", lines: ["= Not a header =", "Text."] }],
    ],
  ])("%s", (_name, text, expected) => {
    expect(briefingSections(text)).toEqual(expected);
  });
});

describe("cleanSectionLines", () => {
  it.each<[string, string[], string]>([
    [
      "keeps the delimiter row under a table's header, so the table stays a table",
      ["| Item | Value |", "|---|:---:|", "| a | b |"],
      "| Item | Value |\n|---|:---:|\n| a | b |",
    ],
    [
      "drops a delimiter row inside a table's body and one with no header above",
      ["|---|---|", "| Item | Value |", "|---|---|", "| a | b |", "|---|---|", "| c | d |"],
      "| Item | Value |\n|---|---|\n| a | b |\n| c | d |",
    ],
    ["drops a rule under a line, which would make it a heading", ["Title", "---"], "Title"],
    ["drops a rule", ["Text", "-----", "More"], "Text\nMore"],
    ["drops a pipe line too short to be a row", ["| stray", "kept"], "kept"],
    ["removes every ** on a line with an odd count", ["**Bold** and ** stray"], "Bold and  stray"],
    ["keeps paired **", ["**Bold** text"], "**Bold** text"],
    ["keeps a single hyphen list item", ["- item"], "- item"],
  ])("%s", (_name, lines, expected) => {
    expect(cleanSectionLines(lines)).toBe(expected);
  });
});

describe("briefingCitations", () => {
  it("gives each mention the passage quoted before it on its line", () => {
    const text =
      'He said "the ladder kicked out from under me" [Doc #12 ch.3 p.4; Doc #15, page 2]\nNo quote here [Doc #7]';
    expect(briefingCitations(text)).toEqual([
      { document_id: 12, chunk_index: 3, page: 4, quote: "the ladder kicked out from under me" },
      { document_id: 15, chunk_index: null, page: 2, quote: "the ladder kicked out from under me" },
      { document_id: 7, chunk_index: null, page: null, quote: null },
    ]);
  });

  it("takes the stored record of the fact whose sentence the mention ends", () => {
    const site = {
      document_id: 420,
      chunk_index: 0,
      page: 1,
      quote: "708 Sunrise Highway, Mineola, New York 11549",
      source_locator: { page_start: 1, char_start: 120, char_end: 164 },
      evidence_trace: { assertion_text: "Site: 708 Sunrise Highway, Mineola, New York 11549." },
    };
    const date = {
      ...site,
      quote: "Date of Accident: March 26, 2025",
      source_locator: { page_start: 1, char_start: 40, char_end: 72 },
      evidence_trace: { assertion_text: "Date of the accident: March 26, 2025." },
    };
    const text = [
      "Date of the accident: March 26, 2025. [Doc #420 ch.0 p.1]",
      "Site: 708 Sunrise Highway, Mineola, New York 11549. [Doc #420 ch.0 p.1]",
      "Owner: Mott Haven Commons Owner LLC. [Doc #420 ch.0 p.1]",
      'Elsewhere "a passage quoted in the text" [Doc #9 p.2]',
    ].join("\n");
    expect(briefingCitations(text, [site, date, { page: 3 }])).toEqual([
      date,
      site,
      site,
      { document_id: 9, chunk_index: null, page: 2, quote: "a passage quoted in the text" },
    ]);
  });
});
