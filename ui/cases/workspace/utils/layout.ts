/** Side-by-side columns from 1024 px of canvas; posture facts in up to three columns. */
export function overviewColumns(width: number): { twoColumns: boolean; factColumns: 1 | 2 | 3 } {
  const twoColumns = width >= 1024;
  const postureWidth = twoColumns ? width * 0.6 : width;
  const factColumns = postureWidth >= 660 ? 3 : postureWidth >= 420 ? 2 : 1;
  return { twoColumns, factColumns };
}
