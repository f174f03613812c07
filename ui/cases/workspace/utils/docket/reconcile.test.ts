import { describe, expect, it } from "vitest";
import { ApiError } from "@/core/api/ApiError";
import {
  candidateBody,
  freshCandidateCount,
  groupCandidates,
  isStaleError,
  matchesRefreshed,
  sameCandidate,
  tierLabel,
} from "./reconcile";
import type { ReconcileCandidate } from "./types";

const candidate = (fields: Partial<ReconcileCandidate> = {}): ReconcileCandidate => ({
  docket_entry_id: 10,
  document_id: 3,
  ...fields,
});

describe("sameCandidate", () => {
  it.each<[string, Partial<ReconcileCandidate>, Partial<ReconcileCandidate>, boolean]>([
    ["equal keys", { candidate_key: "k1" }, { candidate_key: "k1", docket_entry_id: 11 }, true],
    ["different keys, same pair", { candidate_key: "k1" }, { candidate_key: "k2" }, false],
    ["one key only, same pair", { candidate_key: "k1" }, {}, true],
    ["no keys, same pair", {}, {}, true],
    ["no keys, other document", {}, { document_id: 4 }, false],
  ])("%s", (_name, a, b, same) => {
    expect(sameCandidate(candidate(a), candidate(b))).toBe(same);
  });
});

describe("matchesRefreshed", () => {
  const stale = candidate({
    docket_number: 14,
    unicourt_document_id: "U-9",
    source_case_number: "150001/2024",
    docket_filed_date: "2024-02-01",
    docket_title: "Verified Answer",
  });
  it.each<[string, Partial<ReconcileCandidate>, boolean]>([
    ["everything equal, new entry id", { ...stale, docket_entry_id: 77 }, true],
    ["the docket number as text", { ...stale, docket_number: "14" }, true],
    ["fresh lacks the optional fields", { document_id: 3, docket_entry_id: 77 }, true],
    ["another document", { ...stale, document_id: 4 }, false],
    ["another docket number", { ...stale, docket_number: 15 }, false],
    ["another provider document", { ...stale, unicourt_document_id: "U-8" }, false],
    ["another source", { ...stale, source_case_number: "150002/2024" }, false],
    ["another filing date", { ...stale, docket_filed_date: "2024-02-02" }, false],
    ["another title", { ...stale, docket_title: "Answer" }, false],
  ])("%s: %s", (_name, fresh, matches) => {
    expect(matchesRefreshed(stale, candidate(fresh))).toBe(matches);
  });
});

describe("isStaleError", () => {
  it.each([
    ["Docket entry CHANGED since suggestion", true],
    ["Candidate not found", true],
    ["Please refresh the candidates", true],
    ["The docket row is no longer unlinked", true],
    ["Docket link error: 500", false],
    ["Forbidden", false],
  ])("%s: %s", (message, stale) => {
    expect(isStaleError(new ApiError(message, 409))).toBe(stale);
  });
});

describe("the reconcile cache", () => {
  const answer = { candidates: [candidate(), candidate({ docket_entry_id: 11 })] };
  it.each<[string, number, number | null]>([
    ["just read", 0, 2],
    ["59.9 s old", 59_999, 2],
    ["60 s old", 60_000, null],
    ["an hour old", 3_600_000, null],
  ])("%s gives %s", (_name, age, count) => {
    expect(freshCandidateCount({ data: answer, updatedAt: 1_000_000 }, 1_000_000 + age)).toBe(
      count,
    );
  });

  it("knows nothing without an answer", () => {
    expect(freshCandidateCount(null, 5)).toBeNull();
    expect(freshCandidateCount({ data: undefined, updatedAt: 0 }, 5)).toBeNull();
  });
});

describe("groups, tiers and bodies", () => {
  it("groups by existing document in order of first appearance", () => {
    const groups = groupCandidates([
      candidate({ document_id: 5, document_filename: "a.pdf" }),
      candidate({ document_id: 3, document_type: "answer" }),
      candidate({ document_id: 5, docket_entry_id: 12, document_filename: "ignored.pdf" }),
    ]);
    expect(groups.map((g) => [g.documentId, g.filename, g.rows.length])).toEqual([
      [5, "a.pdf", 2],
      [3, null, 1],
    ]);
  });

  it.each([
    ["source_id", "Exact UniCourt document"],
    ["doc_number", "Exact NYSCEF document number"],
    ["mirror", "Verified duplicate docket mirror"],
    ["title+date", "Title and filing date agree"],
    ["caption_fuzzy", "caption_fuzzy"],
  ])("tier %s reads %s", (tier, label) => {
    expect(tierLabel(tier)).toBe(label);
  });

  it("sends every candidate field, null when absent", () => {
    expect(candidateBody(candidate({ candidate_key: "k", docket_number: 0 }))).toEqual({
      candidate_key: "k",
      docket_number: 0,
      source_case_number: null,
      docket_filed_date: null,
      docket_title: null,
      unicourt_document_id: null,
    });
  });
});
