import { describe, expect, it } from "vitest";
import { bindAnalysis, NOT_BOUND_ANALYSIS } from "./laborLaw";
import {
  factCitation,
  factSourceLabel,
  freshnessOf,
  rationaleText,
  reviewStateOf,
  snapshotView,
  type ApplicationSnapshot,
} from "./snapshot";

const snap = (over: Partial<ApplicationSnapshot> = {}): ApplicationSnapshot => ({
  id: 1,
  case_id: "12",
  application_payload: { case_id: "12" },
  snapshot_version: 1,
  ...over,
});

describe("snapshotView", () => {
  it.each<[string, unknown, unknown]>([
    [
      "shows the first snapshot not superseded",
      [snap({ id: 1, superseded_by_id: 2 }), snap({ id: 2 })],
      { kind: "ready", current: snap({ id: 2 }) },
    ],
    [
      "has none when every snapshot is superseded",
      [snap({ superseded_by_id: 9 })],
      { kind: "ready", current: null },
    ],
    [
      "refuses a payload bound to another case",
      [snap({ application_payload: { case_id: "13" } })],
      { kind: "unverified" },
    ],
    [
      "refuses the whole list for one unbound snapshot",
      [snap({ id: 2 }), snap({ id: 1, case_id: 12 })],
      { kind: "unverified" },
    ],
    [
      "refuses an id that is not canonical text",
      [snap({ case_id: "012", application_payload: { case_id: "012" } })],
      { kind: "unverified" },
    ],
    ["reads a body that is no list as empty", { snapshots: [] }, { kind: "ready", current: null }],
  ])("%s", (_name, body, expected) => {
    expect(snapshotView(body, 12)).toEqual(expected);
  });
});

describe("snapshot texts", () => {
  it.each<[Partial<ApplicationSnapshot>, string, string]>([
    [{ review_state: "approved" }, "Approved", "Current"],
    [{ review_state: "approved", stale_at: "2026-03-01" }, "Approved", "Stale"],
    [{ review_state: "unreviewed" }, "Unreviewed", "Freshness unverified"],
    [
      { review_state: "live_projection_unavailable" },
      "Live projection unavailable",
      "Freshness unverified",
    ],
    [{ review_state: "something_new" }, "Unreviewed", "Freshness unverified"],
    [{ review_state: "rejected" }, "Rejected", "Current"],
  ])("%j shows %s and %s", (over, review, freshness) => {
    expect(reviewStateOf(over.review_state).label).toBe(review);
    expect(freshnessOf(snap(over)).label).toBe(freshness);
  });

  it.each<[unknown, string | null]>([
    [
      { document_id: 41, locator: { page_number: 4, char_start: 120, char_end: 180 } },
      "Doc #41 p.4 · chars 120–180",
    ],
    [{ document_id: "41", locator: { page_number: 4 } }, "Doc #41 p.4"],
    [{ document_id: 41 }, "Doc #41"],
    [{ document_id: 0, locator: { page_number: 4 } }, null],
    [{ document_id: "x" }, null],
  ])("source of %j reads %s", (fact, label) => {
    expect(factSourceLabel(fact as never)).toBe(label);
  });

  it("hands the viewer the fact's quote and locator", () => {
    expect(
      factCitation({
        document_id: 41,
        verbatim_quote: "fell",
        locator: { page_number: 4, char_start: 1, char_end: 5 },
      }),
    ).toEqual({
      document_id: 41,
      quote: "fell",
      passage: "fell",
      snippet: "fell",
      page: 4,
      citation_text: null,
      source_locator: {
        page_start: 4,
        char_start: 1,
        char_end: 5,
        citation_text: null,
        source_artifact_id: null,
        rendition: null,
        segment_index: null,
        region: null,
      },
    });
  });

  it.each<[unknown, string | null]>([
    ["Owner controlled the site", "Attorney rationale: Owner controlled the site"],
    [
      { method: "bm25", matched_tokens: ["ladder", "fall"], lexical_score: 0.41234 },
      "Retrieval candidate (bm25; matched: ladder, fall; lexical 0.412) — not an attorney explanation.",
    ],
    [{}, "Retrieval candidate (unknown method) — not an attorney explanation."],
    [null, null],
  ])("rationale %j", (rationale, text) => {
    expect(rationaleText(rationale as never)).toBe(text);
  });
});

describe("bindAnalysis", () => {
  it.each<[unknown, "record" | "none" | "refused"]>([
    [{ case_id: "12", benchmark_venue: "Kings" }, "record"],
    [{ case_id: 12 }, "refused"],
    [{ case_id: "13" }, "refused"],
    [{ benchmark_venue: "Kings" }, "refused"],
    [null, "none"],
    [{}, "none"],
  ])("%j is %s", (body, outcome) => {
    if (outcome === "refused") {
      expect(() => bindAnalysis(body, 12)).toThrow(NOT_BOUND_ANALYSIS);
    } else {
      expect(bindAnalysis(body, 12) === null).toBe(outcome === "none");
    }
  });
});
