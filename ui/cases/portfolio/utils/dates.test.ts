import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { formatDateOfLoss, parseLocalDate, yearOf } from "./dates";

// West of Greenwich, reading "YYYY-MM-DD" as UTC would land on the previous day.
const originalTz = process.env.TZ;
beforeAll(() => {
  process.env.TZ = "America/New_York";
});
afterAll(() => {
  process.env.TZ = originalTz;
});

describe("dates of loss", () => {
  it("reads a date-only value at local midnight of that day", () => {
    const date = parseLocalDate("2021-01-01");
    expect(date).not.toBeNull();
    expect([date!.getFullYear(), date!.getMonth(), date!.getDate(), date!.getHours()]).toEqual([
      2021, 0, 1, 0,
    ]);
  });

  it.each([
    ["2021-01-01", "01/01/2021", 2021],
    ["2019-12-31", "12/31/2019", 2019],
    ["2024-02-29", "02/29/2024", 2024],
    ["2021-03-04T23:30:00Z", "03/04/2021", 2021],
    ["2023-02-29", "—", null],
    ["1900-02-29", "—", null],
    ["2000-02-29", "02/29/2000", 2000],
    [" 2021-03-04 ", "03/04/2021", 2021],
    ["2021-03-04 10:00", "—", null],
    ["2021-3-04", "—", null],
    ["0099-12-31", "—", null],
    ["2021-04-31", "—", null],
    ["2021-13-01", "—", null],
    ["03/04/2021", "—", null],
    ["", "—", null],
    [null, "—", null],
    [undefined, "—", null],
  ])("%j shows as %j in year %j", (value, shown, year) => {
    expect(formatDateOfLoss(value)).toBe(shown);
    expect(yearOf(value)).toBe(year);
  });
});
