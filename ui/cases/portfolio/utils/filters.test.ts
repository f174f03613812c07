import { describe, expect, it } from "vitest";
import type { CaseListRecord } from "../types";
import { cardMatches, matchesQuickFilter, quickFilterText, quickFilterWords } from "./filters";

const record: CaseListRecord = {
  id: 7,
  case_caption: "SMITH v. Acme Builders",
  claimant_name: "John Smith",
  nyscef_index_number: "150001/2021",
  court: "Supreme Court, Kings County",
  county: "Kings",
  operating_entity: "Acme Builders LLC",
  accident_date: "2021-03-04",
  doc_count: 12,
};

describe("quick filter", () => {
  const text = quickFilterText(record);
  it.each([
    ["", true],
    ["   ", true],
    ["smith", true],
    ["SMITH kings", true],
    ["smith  2021", true],
    ["smith bronx", false],
    ["2021-03-04", true],
    ["03/04/2021", true],
    ["03/04", true],
    ["smith 03/04/2021", true],
    ["04/03/2021", false],
    ["12", true],
    ["supreme", false],
    ["buildersjohn", false],
  ])("%j matches: %s", (query, expected) => {
    expect(matchesQuickFilter(text, quickFilterWords(query))).toBe(expected);
  });
});

describe("quick filter of an unusable date", () => {
  it.each([
    ["a missing date", undefined, "—"],
    ["a date that does not parse", "2021-02-30", "02/30/2021"],
  ])("%s adds no shown date", (_name, accident_date, query) => {
    const text = quickFilterText({ ...record, accident_date });
    expect(matchesQuickFilter(text, quickFilterWords(query))).toBe(false);
  });
});

describe("card filter", () => {
  it.each([
    ["", true],
    ["  KINGS  ", true],
    ["supreme court", true],
    ["v. acme", true],
    ["smith kings", false],
    ["2021-03-04", false],
  ])("%j passes: %s", (search, expected) => {
    expect(cardMatches(record, search)).toBe(expected);
  });
});
