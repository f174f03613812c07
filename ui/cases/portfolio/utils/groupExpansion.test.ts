import { describe, expect, it } from "vitest";
import type { GridRow } from "./gridRows";
import {
  groupsWithMatches,
  initialGroupExpansion,
  openGroups,
  withOpenGroups,
  type GroupExpansion,
  type GroupsOpen,
} from "./groupExpansion";

const hotOnly = { "g:Hot Cases": true };
const start = initialGroupExpansion(hotOnly);

describe("group expansion", () => {
  it.each([
    ["no filter: the groups as browsed", start, "", hotOnly],
    ["only spaces count as no filter", start, "   ", hotOnly],
    [
      "a filter opens every group holding a match",
      start,
      "kings",
      { "g:2019": true, "g:2021": true },
    ],
    [
      "the user's change under the same filter words is kept",
      withOpenGroups(start, "kings 2019", { "g:2019": false }),
      " KINGS   2019 ",
      { "g:2019": false },
    ],
    [
      "another filter opens every matching group again",
      withOpenGroups(start, "kings", { "g:2019": false }),
      "kings 2019",
      { "g:2019": true, "g:2021": true },
    ],
    [
      "clearing the filter restores the browsed groups",
      withOpenGroups(start, "kings", { "g:2019": false }),
      "",
      hotOnly,
    ],
    [
      "a change while browsing is the new browsed state",
      withOpenGroups(start, "", { "g:2021": true }),
      "",
      { "g:2021": true },
    ],
  ] as Array<[string, GroupExpansion, string, GroupsOpen]>)("%s", (_name, state, text, shown) => {
    expect(openGroups(state, text, ["g:2019", "g:2021"])).toEqual(shown);
  });
});

describe("groupsWithMatches", () => {
  const row = (id: number, group: string, county: string, accident_date?: string): GridRow => ({
    record: { id, case_caption: `Case ${id}`, county, accident_date },
    hot: group === "Hot Cases",
    group,
    policyYear: accident_date ? Number(accident_date.slice(0, 4)) : null,
    lossDay: null,
  });
  const rows = [
    row(1, "Hot Cases", "Kings", "2020-05-01"),
    row(2, "2019", "Queens", "2019-03-02"),
    row(3, "2019", "Kings", "2019-07-08"),
    row(4, "2021", "Bronx", "2021-07-08"),
    row(5, "Date of loss not extracted", "Kings"),
  ];

  it.each([
    ["kings", ["Hot Cases", "2019", "Date of loss not extracted"]],
    ["07/08", ["2019", "2021"]],
    ["queens 2019", ["2019"]],
    ["nowhere", []],
  ])("%j is found in the groups %j", (text, groups) => {
    expect(groupsWithMatches(rows, text)).toEqual(groups);
  });
});
