/**
 * A case id as a positive safe integer: a number that is one, or its canonical decimal text
 * (no sign, no leading zero, no spaces). Anything else is null.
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
