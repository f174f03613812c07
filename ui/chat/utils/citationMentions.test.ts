import { describe, expect, it } from "vitest";
import {
  buildCitationLookup,
  lookupMention,
  mentionLabel,
  splitMentions,
  type MentionPiece,
} from "./citationMentions";

const labels = (pieces: MentionPiece[]) =>
  pieces.map((p) => (p.kind === "text" ? p.text : p.mentions.map(mentionLabel)));

describe("splitMentions", () => {
  it.each([
    ["See [Doc #12 ch.3 p.4; Doc #15, page 2].", ["See ", ["#12 ch.3 p.4", "#15 p.2"], "."]],
    ["[Docket entry] stays", ["[Docket entry] stays"]],
    ["[Doc #7 at chunk 2 - p. 9]", [["#7 ch.2 p.9"]]],
    ["[DOC #7 CH 1 PAGE 5]", [["#7 ch.1 p.5"]]],
    ["[Doc #3 – p 11] and [Doc #4]", [["#3 p.11"], " and ", ["#4"]]],
    ["[Doc #5: chunk 0]", [["#5 ch.0"]]],
    ["no brackets #12", ["no brackets #12"]],
  ])("%s", (text, expected) => {
    expect(labels(splitMentions(text))).toEqual(expected);
  });
});

describe("lookupMention", () => {
  const rich = { document_id: 7, filename: "ebt.pdf", snippet: "text", chunk_index: 1 };
  const plain = { document_id: 7, filename: "other.pdf" };
  const paged = { document_id: 9, chunk_index: 2, page: 5, filename: "p.pdf" };
  const thin = { document_id: 8, chunk_index: 2 };
  const thick = { document_id: 8, chunk_index: 1, quote: "a passage", page: 3 };
  const lookup = buildCitationLookup([plain, rich, paged, thin, thick, { filename: "no id" }]);

  it.each([
    ["the full key", { document_id: 9, chunk_index: 2, page: 5 }, paged],
    [
      "the citation without chunk or page by the bare key",
      { document_id: 7, chunk_index: null, page: 2 },
      plain,
    ],
    [
      "the document's richest citation when no key matches",
      { document_id: 8, chunk_index: null, page: 4 },
      thick,
    ],
    ["the chunk key", { document_id: 7, chunk_index: 1, page: 3 }, rich],
    ["nothing for an unknown document", { document_id: 99, chunk_index: null, page: null }, null],
  ])("finds %s", (_name, mention, expected) => {
    expect(lookupMention(lookup, mention)).toBe(expected);
  });
});
