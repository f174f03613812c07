import { describe, expect, it } from "vitest";
import { caseCardFacts, caseVenueLine, docCountLabel, unreadLabel } from "./caseText";

describe("case texts", () => {
  it.each([
    [0, null],
    [null, null],
    [1, "1 doc"],
    [2, "2 docs"],
  ])("doc count %j → %j", (count, label) => {
    expect(docCountLabel(count)).toBe(label);
  });

  it.each([
    [1, "1 unread message"],
    [4, "4 unread messages"],
  ])("unread %i → %j", (count, label) => {
    expect(unreadLabel(count)).toBe(label);
  });

  it.each([
    [{ id: 1, nyscef_index_number: "1/21", court: "Sup Ct", county: "Kings" }, "1/21 · Sup Ct"],
    [{ id: 1, county: "Kings" }, "Kings"],
    [{ id: 1 }, ""],
  ])("venue line of %j is %j", (record, line) => {
    expect(caseVenueLine(record)).toBe(line);
  });

  it.each([
    [
      { id: 1, operating_entity: "Acme", accident_date: "2021-03-04", doc_count: 1 },
      "Acme · 03/04/2021 · 1 doc",
    ],
    [{ id: 1, accident_date: "bad", doc_count: 0 }, ""],
    [{ id: 1, operating_entity: "Acme", doc_count: 3 }, "Acme · 3 docs"],
  ])("card facts of %j are %j", (record, facts) => {
    expect(caseCardFacts(record)).toBe(facts);
  });
});
