import { describe, expect, it, vi } from "vitest";
import type { CaseListRecord } from "../types";
import {
  filterAndGroup,
  rowComparator,
  shownRows,
  sortedGroupRows,
  toggleGroup,
  type ColumnSort,
} from "./gridPipeline";
import { toGridRows, type GridRow } from "./gridRows";

const RECORDS: CaseListRecord[] = [
  {
    id: 1,
    case_caption: "Adams v. Zenith",
    operating_entity: "Zenith",
    accident_date: "2021-06-01",
    county: "Kings",
  },
  {
    id: 2,
    case_caption: "Brown v. Acme",
    operating_entity: "Acme",
    accident_date: "2019-03-02",
    county: "Queens",
  },
  { id: 3, case_caption: "Cruz v. Acme", operating_entity: "Acme", county: "Kings", doc_count: 4 },
  {
    id: 4,
    case_caption: "Diaz v. Bolt",
    operating_entity: "Bolt",
    accident_date: "2019-01-15",
    is_priority: true,
  },
  {
    id: 5,
    case_caption: "Evans v. acme",
    operating_entity: "acme",
    accident_date: "2019-01-15",
    county: "Kings",
  },
  {
    id: 6,
    case_caption: "Fox v. Bolt",
    operating_entity: null,
    accident_date: "2019-11-30",
    county: "Bronx",
  },
];
const ROWS = toGridRows(RECORDS, []);
const ids = (rows: readonly GridRow[]) => rows.map((row) => row.record.id);

describe("filterAndGroup", () => {
  it.each([
    [
      "nothing: every group in group order, handed order inside",
      "",
      [],
      [
        ["Hot Cases", [4]],
        ["2019", [2, 5, 6]],
        ["2021", [1]],
        ["Date of loss not extracted", [3]],
      ],
    ],
    [
      "every quick-filter word must occur",
      "acme kings",
      [],
      [
        ["2019", [5]],
        ["Date of loss not extracted", [3]],
      ],
    ],
    [
      "a column filter, ignoring case",
      "",
      [{ id: "defendant", value: "ACME" }],
      [
        ["2019", [2, 5]],
        ["Date of loss not extracted", [3]],
      ],
    ],
    [
      "a blank column filter is no filter",
      "",
      [{ id: "county", value: "  " }],
      [
        ["Hot Cases", [4]],
        ["2019", [2, 5, 6]],
        ["2021", [1]],
        ["Date of loss not extracted", [3]],
      ],
    ],
    [
      "quick filter and column filter together",
      "2019",
      [{ id: "county", value: "kings" }],
      [["2019", [5]]],
    ],
    [
      "a policy year filter never matches an undated case",
      "",
      [{ id: "policyYear", value: "20" }],
      [
        ["Hot Cases", [4]],
        ["2019", [2, 5, 6]],
        ["2021", [1]],
      ],
    ],
  ] as const)("%s", (_, text, filters, groups) => {
    const result = filterAndGroup(ROWS, text, filters);
    expect(result.groups.map((group) => [group.label, ids(group.rows)])).toEqual(groups);
    expect(ids(result.rows).sort()).toEqual(groups.flatMap(([, rows]) => rows).sort());
  });
});

describe("rowComparator", () => {
  const sorted = (sorting: ColumnSort[]) => ids(ROWS.slice().sort(rowComparator(sorting)!));

  it.each([
    [
      "date of loss, missing first, ties in handed order",
      [{ id: "dateOfLoss", desc: false }],
      [3, 4, 5, 2, 6, 1],
    ],
    [
      "descending flips it, ties still in handed order",
      [{ id: "dateOfLoss", desc: true }],
      [1, 6, 2, 4, 5, 3],
    ],
    [
      "defendant ignoring case, empty first, then date",
      [
        { id: "defendant", desc: false },
        { id: "dateOfLoss", desc: false },
      ],
      [6, 3, 5, 2, 4, 1],
    ],
    [
      "the group column is not a row order",
      [
        { id: "dolYearGroup", desc: false },
        { id: "docs", desc: true },
      ],
      [3, 4, 1, 2, 5, 6],
    ],
  ] as const)("%s", (_, sorting, order) => {
    expect(sorted([...sorting])).toEqual(order);
  });

  it("gives no order without a sortable column", () => {
    expect(rowComparator([{ id: "dolYearGroup", desc: false }])).toBeNull();
  });
});

describe("shownRows", () => {
  const filtered = filterAndGroup(ROWS, "", []);

  it("lists every group row and the sorted cases of the open ones; closed groups are not sorted", () => {
    const sortGroup = vi.fn(sortedGroupRows([{ id: "dateOfLoss", desc: true }]));
    const shown = shownRows(filtered, "g", { "g:2019": true }, sortGroup);
    expect(
      shown.map((entry) =>
        entry.kind === "group"
          ? `${entry.label} (${entry.count})${entry.expanded ? " open" : ""}`
          : entry.row.record.id,
      ),
    ).toEqual([
      "Hot Cases (1)",
      "2019 (3) open",
      6,
      2,
      5,
      "2021 (1)",
      "Date of loss not extracted (1)",
    ]);
    expect(sortGroup.mock.calls.map(([label]) => label)).toEqual(["2019"]);
  });

  it("opens every group for `true`, sorting each once for the same sort", () => {
    const sortGroup = sortedGroupRows([{ id: "dateOfLoss", desc: false }]);
    const shown = shownRows(filtered, "g", true, sortGroup);
    expect(
      shown.map((entry) => (entry.kind === "group" ? entry.label : entry.row.record.id)),
    ).toEqual(["Hot Cases", 4, "2019", 5, 2, 6, "2021", 1, "Date of loss not extracted", 3]);
    expect(sortGroup("2019", filtered.groups[1].rows)).toBe(
      sortGroup("2019", filtered.groups[1].rows),
    );
  });
});

describe("toggleGroup", () => {
  it.each([
    ["opens a closed group", { "g:a": true }, "g:b", { "g:a": true, "g:b": true }],
    ["closes an open group", { "g:a": true, "g:b": true }, "g:a", { "g:a": false, "g:b": true }],
    [
      "all open becomes every group but the pressed one",
      true,
      "g:b",
      { "g:a": true, "g:b": false, "g:c": true },
    ],
  ] as const)("%s", (_, open, id, next) => {
    expect(toggleGroup(open, id, ["g:a", "g:b", "g:c"])).toEqual(next);
  });
});
