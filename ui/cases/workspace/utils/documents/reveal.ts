/**
 * Long document lists enter the page a slice at a time: each render shows what the lists showed
 * before plus a fixed number of further rows, handed to the lists in their order, so no single
 * update builds more than that many rows however long the case's list is.
 */

/** Rows added per render (and per animation frame until every list is whole). */
export const REVEAL_STEP = 100;

/**
 * The rows each list shows: what it kept (never more than its length), then up to `budget`
 * further rows, given to the lists in order as far as each one's length allows.
 */
export function revealCounts(
  lengths: readonly number[],
  kept: readonly (number | undefined)[],
  budget: number,
): number[] {
  let left = Math.max(0, budget);
  return lengths.map((length, i) => {
    const base = Math.min(length, Math.max(0, kept[i] ?? 0));
    const add = Math.min(length - base, left);
    left -= add;
    return base + add;
  });
}
