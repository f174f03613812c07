import { describe, expect, it, vi } from "vitest";
import type { ResolvedPassage } from "./citationPassage";
import type { PageMatch } from "./findPassage";
import { runHighlightSearch, searchOrder } from "./highlightSearch";

const LONG = "a".repeat(300);
const match = (pageNumber: number): PageMatch => ({
  pageNumber,
  boxes: [{ left: 1, top: 2, width: 3, height: 4 }],
  matchedText: "x",
});
const passage = (text: string, issue = ""): ResolvedPassage => ({
  text,
  source: text ? "snippet" : "none",
  issue,
});

describe("runHighlightSearch", () => {
  it("searches the cited page first, then the others in order, and reports the first match", async () => {
    const searched: number[] = [];
    const outcome = await runHighlightSearch({
      citedPage: 2,
      pageCount: 5,
      resolve: async () => passage(LONG),
      searchPage: async (page) => {
        searched.push(page);
        return page === 4 ? match(4) : null;
      },
    });
    expect(searched).toEqual([2, 1, 3, 4]);
    expect(outcome).toMatchObject({
      match: { pageNumber: 4 },
      message: "PDF highlight found on p.4",
      status: { status: "found", label: "found on p.4" },
    });
  });

  it.each([
    [
      "a passage too short to search, with a cited page",
      3,
      passage("", "too short"),
      "Citation receipt available at p.3; Highlight skipped: too short.",
      { status: "skipped", label: "skipped" },
    ],
    [
      "an 11-character passage without an issue",
      null,
      passage("third rung."),
      "Citation receipt available at the cited location; Highlight skipped: no searchable passage.",
      { status: "skipped", label: "skipped" },
    ],
    [
      "a passage that no page holds",
      7,
      passage(LONG),
      "Citation receipt available at p.7; PDF text layer did not align.",
      { status: "not_aligned", label: "not aligned" },
    ],
  ])("reports %s", async (_name, citedPage, resolved, message, status) => {
    const searchPage = vi.fn(async () => null);
    const outcome = await runHighlightSearch({
      citedPage,
      pageCount: 3,
      resolve: async () => resolved,
      searchPage,
    });
    expect(outcome).toEqual({ match: null, message, status });
    if (resolved.text.length < 12) expect(searchPage).not.toHaveBeenCalled();
  });

  it.each([
    ["its message", new Error("Document text error: 503"), "Document text error: 503"],
    ["the generic text without one", "boom", "PDF highlight search failed."],
  ])("turns a failure into %s", async (_name, thrown, message) => {
    const outcome = await runHighlightSearch({
      citedPage: 1,
      pageCount: 2,
      resolve: async () => {
        throw thrown;
      },
      searchPage: async () => null,
    });
    expect(outcome).toEqual({
      match: null,
      message,
      status: { status: "failed", label: "search failed" },
    });
  });

  it("stops between pages once a newer search replaced it", async () => {
    let stale = false;
    const searchPage = vi.fn(async () => {
      stale = true;
      return null;
    });
    await runHighlightSearch({
      citedPage: 1,
      pageCount: 4,
      resolve: async () => passage(LONG),
      searchPage,
      isStale: () => stale,
    });
    expect(searchPage).toHaveBeenCalledTimes(1);
  });
});

describe("searchOrder", () => {
  it.each([
    [2, 4, [2, 1, 3, 4]],
    [null, 3, [1, 2, 3]],
    [9, 3, [1, 2, 3]],
    [1, 0, []],
  ])("cited %s of %s pages → %j", (cited, count, expected) => {
    expect(searchOrder(cited, count)).toEqual(expected);
  });
});
