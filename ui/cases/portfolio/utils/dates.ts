/**
 * A "YYYY-MM-DD" value (optionally followed by a time part, which is ignored) as the number
 * YYYYMMDD, which orders as the days do; null when missing, not a real calendar date, or before
 * the year 100 (which `Date` would read as 19xx). Reads the characters directly: the portfolio
 * runs it for every case in the list.
 */
export function localDayKey(value: string | null | undefined): number | null {
  if (typeof value !== "string") return null;
  // Stored dates are exactly ten characters; anything else is trimmed first.
  const text = value.length === 10 ? value : value.trim();
  if (text.length < 10) return null;
  if (text.length > 10 && text.charCodeAt(10) !== 84 /* T */) return null;
  if (text.charCodeAt(4) !== 45 /* - */ || text.charCodeAt(7) !== 45) return null;
  const year = digits(text, 0, 4);
  const month = digits(text, 5, 2);
  const day = digits(text, 8, 2);
  if (year < 100 || month < 1 || month > 12 || day < 1) return null;
  if (day > daysInMonth(year, month)) return null;
  return year * 10000 + month * 100 + day;
}

/** The value of `count` ASCII digits from `at`; -1 when one of them is not a digit. */
function digits(text: string, at: number, count: number): number {
  let value = 0;
  for (let i = at; i < at + count; i += 1) {
    const digit = text.charCodeAt(i) - 48;
    if (digit < 0 || digit > 9) return -1;
    value = value * 10 + digit;
  }
  return value;
}

function daysInMonth(year: number, month: number): number {
  if (month === 2) return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28;
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31;
}

/**
 * A "YYYY-MM-DD" value (optionally followed by a time part, which is ignored) as local midnight
 * of that calendar day; null when missing or not a real calendar date.
 */
export function parseLocalDate(value: string | null | undefined): Date | null {
  const key = localDayKey(value);
  if (key === null) return null;
  return new Date(Math.floor(key / 10000), (Math.floor(key / 100) % 100) - 1, key % 100);
}

const two = (n: number) => String(n).padStart(2, "0");

/** MM/DD/YYYY of a date-only value, "—" when it is missing or does not parse. */
export function formatDateOfLoss(value: string | null | undefined): string {
  const key = localDayKey(value);
  if (key === null) return "—";
  return `${two(Math.floor(key / 100) % 100)}/${two(key % 100)}/${String(Math.floor(key / 10000)).padStart(4, "0")}`;
}

/** Local-midnight time of a date-only value in milliseconds, null when it does not parse. */
export function localDateTime(value: string | null | undefined): number | null {
  const date = parseLocalDate(value);
  return date ? date.getTime() : null;
}

/** The four-digit year of a date-only value, null when it does not parse. */
export function yearOf(value: string | null | undefined): number | null {
  const key = localDayKey(value);
  return key === null ? null : Math.floor(key / 10000);
}
