import { describe, expect, it } from "vitest";
import { pagerRange, type PagerRow } from "./pagerRange";

const leaf: PagerRow = { group: false };
const leaves = (n: number): PagerRow[] => Array.from({ length: n }, () => leaf);
const open = (cases: number): PagerRow[] => [
  { group: true, expanded: true, cases },
  ...leaves(cases),
];
const closed = (cases: number): PagerRow => ({ group: true, expanded: false, cases });

describe("pagerRange", () => {
  // 30 cases: 3 hot (open) and 27 in twelve closed year groups = 16 displayed rows.
  const portfolio: PagerRow[] = [...open(3), ...[5, 4, 3, 2, 2, 2, 2, 2, 2, 1, 1, 1].map(closed)];

  it.each([
    ["every group closed", [closed(10), closed(20)], 0, 25, { first: 1, last: 30, total: 30 }],
    ["an open group and closed ones", portfolio, 0, 25, { first: 1, last: 30, total: 30 }],
    ["the first page of a split list", portfolio, 0, 10, { first: 1, last: 21, total: 30 }],
    ["the second page of a split list", portfolio, 1, 10, { first: 22, last: 30, total: 30 }],
    [
      "an open group running over a page break",
      [...open(12), closed(4)],
      0,
      10,
      { first: 1, last: 9, total: 16 },
    ],
    [
      "the page after that break",
      [...open(12), closed(4)],
      1,
      10,
      { first: 10, last: 16, total: 16 },
    ],
    ["no rows", [], 0, 25, { first: 0, last: 0, total: 0 }],
    ["a page past the end", [closed(3)], 2, 10, { first: 0, last: 3, total: 3 }],
  ] as Array<[string, PagerRow[], number, number, ReturnType<typeof pagerRange>]>)(
    "%s",
    (_name, rows, pageIndex, pageSize, expected) => {
      expect(pagerRange(rows, pageIndex, pageSize)).toEqual(expected);
    },
  );
});
