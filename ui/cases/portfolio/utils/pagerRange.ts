/** One displayed grid row as the pager sees it: a case, or a group row with its cases. */
export type PagerRow = { group: false } | { group: true; expanded: boolean; cases: number };

export interface PagerRange {
  /** Position of the first case the page shows (1-based); 0 when the page shows none. */
  first: number;
  /** Position of the last case the page shows. */
  last: number;
  /** Cases that pass the filters, whether their group is open or not. */
  total: number;
}

/** Cases a displayed row stands for: itself, a closed group's cases, or none for an open group. */
function casesOf(row: PagerRow): number {
  if (!row.group) return 1;
  return row.expanded ? 0 : row.cases;
}

/**
 * The pager's "first to last of total", counted in cases. The grid pages its displayed rows
 * (group rows and the cases of open groups); a closed group row on the page shows all of its
 * cases, an open one none of its own (its case rows count instead).
 */
export function pagerRange(
  rows: readonly PagerRow[],
  pageIndex: number,
  pageSize: number,
): PagerRange {
  const start = Math.max(0, pageIndex) * pageSize;
  const end = start + pageSize;
  let before = 0;
  let on = 0;
  rows.forEach((row, index) => {
    const cases = casesOf(row);
    if (index < start) before += cases;
    else if (index < end) on += cases;
  });
  const total = rows.reduce((sum, row) => sum + casesOf(row), 0);
  return on === 0
    ? { first: 0, last: before, total }
    : { first: before + 1, last: before + on, total };
}
