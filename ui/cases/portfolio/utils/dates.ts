const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})(?:$|T)/;

/**
 * A "YYYY-MM-DD" value (optionally followed by a time part, which is ignored) as local midnight
 * of that calendar day; null when missing or not a real calendar date.
 */
export function parseLocalDate(value: string | null | undefined): Date | null {
  if (typeof value !== "string") return null;
  const match = DATE_ONLY.exec(value.trim());
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(year, month - 1, day);
  if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day) {
    return null;
  }
  return date;
}

const two = (n: number) => String(n).padStart(2, "0");

/** MM/DD/YYYY of a date-only value, "—" when it is missing or does not parse. */
export function formatDateOfLoss(value: string | null | undefined): string {
  const date = parseLocalDate(value);
  if (!date) return "—";
  return `${two(date.getMonth() + 1)}/${two(date.getDate())}/${String(date.getFullYear()).padStart(4, "0")}`;
}

/** Local-midnight time of a date-only value in milliseconds, null when it does not parse. */
export function localDateTime(value: string | null | undefined): number | null {
  const date = parseLocalDate(value);
  return date ? date.getTime() : null;
}

/** The four-digit year of a date-only value, null when it does not parse. */
export function yearOf(value: string | null | undefined): number | null {
  const date = parseLocalDate(value);
  return date ? date.getFullYear() : null;
}
