import { describe, expect, it } from "vitest";
import { relativeTime, shortMonthDay, usTime } from "./relativeTime";

// Local clock times, so the cases read the same in every time zone.
const at = (day: number, hour: number, minute: number, second = 0) =>
  new Date(2027, 2, day, hour, minute, second);

describe("relativeTime", () => {
  it.each([
    ["no timestamp", null, at(10, 12, 0), "Never"],
    ["an empty text", "", at(10, 12, 0), "Never"],
    ["an invalid text", "not a date", at(10, 12, 0), "Never"],
    ["20 seconds ago", at(10, 11, 59, 40), at(10, 12, 0), "Just now"],
    ["30 minutes ago", at(10, 11, 30), at(10, 12, 0), "30m ago (11:30 AM)"],
    ["59 minutes ago", at(10, 11, 1), at(10, 12, 0), "59m ago (11:01 AM)"],
    ["3 hours ago, the same day", at(10, 15, 7), at(10, 18, 7), "Today 3:07 PM"],
    ["3 hours ago, seen just after midnight", at(9, 21, 10), at(10, 0, 10), "Yesterday 9:10 PM"],
    ["30 hours ago", at(9, 6, 0), at(10, 12, 0), "Yesterday 6:00 AM"],
    ["3 days ago", at(7, 0, 5), at(10, 12, 0), "3d ago (12:05 AM)"],
    ["more than a week ago", at(1, 12, 30), at(10, 12, 0), "Mar 1, 12:30 PM"],
  ])("%s reads %s", (_name, value, now, text) => {
    expect(relativeTime(value, now)).toBe(text);
  });

  it("reads an ISO timestamp", () => {
    const then = at(10, 11, 30);
    expect(relativeTime(then.toISOString(), at(10, 12, 0))).toBe("30m ago (11:30 AM)");
  });
});

describe("usTime and shortMonthDay", () => {
  it.each([
    [at(4, 0, 0), "12:00 AM", "Mar 4"],
    [at(4, 12, 9), "12:09 PM", "Mar 4"],
    [at(4, 15, 7), "3:07 PM", "Mar 4"],
  ])("%s", (date, time, day) => {
    expect(usTime(date)).toBe(time);
    expect(shortMonthDay(date)).toBe(day);
  });

  it("reads no day for an invalid timestamp", () => {
    expect(shortMonthDay("garbage")).toBe("—");
    expect(shortMonthDay(null)).toBe("—");
  });
});
