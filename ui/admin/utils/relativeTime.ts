const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

function parse(value: string | number | Date | null | undefined): Date | null {
  if (value === null || value === undefined || value === "") return null;
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** The US clock time of a local moment: "3:07 PM", "12:00 AM". */
export function usTime(date: Date): string {
  const hours = date.getHours();
  const minutes = String(date.getMinutes()).padStart(2, "0");
  return `${hours % 12 === 0 ? 12 : hours % 12}:${minutes} ${hours < 12 ? "AM" : "PM"}`;
}

/** The US short month and day of a timestamp ("Mar 4"); "—" when absent or invalid. */
export function shortMonthDay(value: string | number | Date | null | undefined): string {
  const date = parse(value);
  return date ? `${MONTHS[date.getMonth()]} ${date.getDate()}` : "—";
}

const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() &&
  a.getMonth() === b.getMonth() &&
  a.getDate() === b.getDate();

/**
 * How long ago a timestamp was, as the admin pages show last logins and last uses: "Never",
 * "Just now", "<m>m ago (3:07 PM)", "Today 3:07 PM", "Yesterday 3:07 PM", "<d>d ago (3:07 PM)",
 * else "Mar 4, 3:07 PM".
 */
export function relativeTime(
  value: string | number | Date | null | undefined,
  now: Date = new Date(),
): string {
  const date = parse(value);
  if (!date) return "Never";
  const ago = now.getTime() - date.getTime();
  const time = usTime(date);
  if (ago < MINUTE) return "Just now";
  if (ago < HOUR) return `${Math.floor(ago / MINUTE)}m ago (${time})`;
  if (ago < DAY) return sameDay(date, now) ? `Today ${time}` : `Yesterday ${time}`;
  if (ago < 2 * DAY) return `Yesterday ${time}`;
  if (ago < 7 * DAY) return `${Math.floor(ago / DAY)}d ago (${time})`;
  return `${shortMonthDay(date)}, ${time}`;
}
