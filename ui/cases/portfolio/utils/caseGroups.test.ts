import { describe, expect, it } from "vitest";
import type { CaseListRecord } from "../types";
import { caseGroupOf, compareCaseGroups, groupCases, isHotCase } from "./caseGroups";
import { toGridRows } from "./gridRows";

const HOT_LIST = ["garcia"];
const rec = (id: number, extra: Partial<CaseListRecord> = {}): CaseListRecord => ({ id, ...extra });

describe("isHotCase", () => {
  it.each([
    ["is_priority true", rec(1, { is_priority: true }), true],
    [
      "is_priority false beats a fallback match",
      rec(1, { is_priority: false, claimant_name: "Maria Garcia" }),
      false,
    ],
    ["claimant on the fallback list", rec(1, { claimant_name: "Maria GARCIA" }), true],
    ["caption when the claimant is missing", rec(1, { case_caption: "GARCIA v. Acme" }), true],
    [
      "claimant decides over the caption",
      rec(1, { claimant_name: "Lee", case_caption: "Garcia v. Lee" }),
      false,
    ],
    ["no match", rec(1, { claimant_name: "Lee" }), false],
    ["no names", rec(1), false],
  ])("%s → %s", (_name, record, hot) => {
    expect(isHotCase(record, HOT_LIST)).toBe(hot);
  });
});

describe("case groups", () => {
  it.each([
    [rec(1, { is_priority: true, accident_date: "2019-05-01" }), "Hot Cases"],
    [rec(2, { accident_date: "2019-05-01" }), "2019"],
    [rec(3, { accident_date: "not a date" }), "Date of loss not extracted"],
    [rec(4), "Date of loss not extracted"],
  ])("%j is in %j", (record, group) => {
    expect(caseGroupOf(record, HOT_LIST)).toBe(group);
  });

  it("orders Hot Cases first, years ascending numerically, undated last", () => {
    const labels = ["2021", "Date of loss not extracted", "998", "Hot Cases", "2019", "2021"];
    expect([...labels].sort(compareCaseGroups)).toEqual([
      "Hot Cases",
      "998",
      "2019",
      "2021",
      "2021",
      "Date of loss not extracted",
    ]);
  });

  it("puts hot cases first and keeps list order inside each part and group", () => {
    const records = [
      rec(1, { accident_date: "2021-01-01" }),
      rec(2, { is_priority: true }),
      rec(3, { accident_date: "2019-06-01" }),
      rec(4, { accident_date: "2019-01-01" }),
      rec(5, { claimant_name: "Garcia" }),
      rec(6),
    ];
    expect(toGridRows(records, HOT_LIST).map((r) => [r.record.id, r.group, r.policyYear])).toEqual([
      [2, "Hot Cases", null],
      [5, "Hot Cases", null],
      [1, "2021", 2021],
      [3, "2019", 2019],
      [4, "2019", 2019],
      [6, "Date of loss not extracted", null],
    ]);
    expect(groupCases(records, HOT_LIST).map((g) => [g.label, g.cases.map((r) => r.id)])).toEqual([
      ["Hot Cases", [2, 5]],
      ["2019", [3, 4]],
      ["2021", [1]],
      ["Date of loss not extracted", [6]],
    ]);
  });
});
