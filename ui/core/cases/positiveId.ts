/**
 * A positive id: a safe integer above 0, or a text that is a non-zero digit followed by digits
 * only, denotes a safe integer and writes back to the same text. Gives the number, else null.
 */
export function toPositiveId(value: unknown): number | null {
  if (typeof value === "number") {
    return Number.isSafeInteger(value) && value > 0 ? value : null;
  }
  if (typeof value === "string" && /^[1-9][0-9]*$/.test(value)) {
    const n = Number(value);
    return Number.isSafeInteger(n) && String(n) === value ? n : null;
  }
  return null;
}
