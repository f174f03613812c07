import { describe, expect, it } from "vitest";
import { isPromotedNote, markdownPlainText, promotedSummary, splitDisclosure } from "./notes";

const V4 = "3f2b8c1e-9a4d-4b7e-8c21-5d6e7f809a1b";
const V4B = "0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d";

describe("isPromotedNote", () => {
  it.each([
    ["both lower-case v4", V4, V4B, true],
    ["upper-case ids", V4.toUpperCase(), V4B.toUpperCase(), false],
    ["a version 1 id", "3f2b8c1e-9a4d-1b7e-8c21-5d6e7f809a1b", V4B, false],
    ["a bad variant", "3f2b8c1e-9a4d-4b7e-7c21-5d6e7f809a1b", V4B, false],
    ["one id only", V4, null, false],
    ["no ids", null, null, false],
  ])("%s → %s", (_name, conversation, message, promoted) => {
    expect(
      isPromotedNote({ source_conversation_id: conversation, source_message_id: message }),
    ).toBe(promoted);
  });
});

describe("splitDisclosure", () => {
  it("splits at the last line of three hyphens", () => {
    expect(splitDisclosure("Intro\n---\nMiddle\n\n---\nScope: 4 documents")).toEqual({
      body: "Intro\n---\nMiddle\n",
      disclosure: "Scope: 4 documents",
    });
  });

  it("keeps a content without such a line as all body", () => {
    expect(splitDisclosure("a --- b")).toEqual({ body: "a --- b", disclosure: null });
  });
});

describe("markdown plain text and the promoted summary", () => {
  it.each([
    [
      "## Liability view\nThe owner is liable. More follows.",
      "Liability view The owner is liable.",
    ],
    ["**Bold** claim! Next", "Bold claim!"],
    ["```\ncode\n```\n- *first* item. rest", "first item."],
    ["See [the deposition](https://x.test/d) now", "See the deposition now"],
    ["| a | b |\n|---|---|\n", "Promoted analysis"],
    ["", "Promoted analysis"],
  ])("%j gives the summary %j", (body, summary) => {
    expect(promotedSummary(body)).toBe(summary);
  });

  it("removes heading, list and number markers and inline code ticks", () => {
    expect(markdownPlainText("# Title\n1. one\n2) two\n+ three `x`")).toBe("Title one two three x");
  });
});
