/** The exhibit letter of a basket position (0-based): bijective base 26, so 0 is A, 26 AA. */
export function exhibitLetter(index: number): string {
  let n = Math.floor(index) + 1;
  let out = "";
  while (n > 0) {
    n -= 1;
    out = String.fromCharCode(65 + (n % 26)) + out;
    n = Math.floor(n / 26);
  }
  return out;
}
