import { describe, expect, it } from "vitest";
import { lockedCase, runProgressText, runStatusTone, selectedCaseId } from "./intakeRun";
import { confidenceBarTone } from "./reviewQueue";

describe("runStatusTone", () => {
  it.each([
    ["COMPLETED", "success"],
    ["RUNNING", "accent"],
    ["started", "accent"],
    ["already_running", "accent"],
    ["TIMED_OUT", "failure"],
    ["CONTINUED_AS_NEW", "failure"],
    ["completed", "neutral"],
    ["PENDING", "neutral"],
    [undefined, "neutral"],
  ])("%s is %s", (status, tone) => {
    expect(runStatusTone(status)).toBe(tone);
  });
});

describe("the locked and chosen case", () => {
  it.each<[unknown, number | null]>([
    [12, 12],
    [0, null],
    [-3, null],
    [1.5, null],
    ["12", null],
    [Number.MAX_SAFE_INTEGER + 1, null],
    [null, null],
  ])("locks on %j: %j", (value, id) => {
    expect(lockedCase(value)).toBe(id);
  });

  it.each<[string, number | null]>([
    ["8", 8],
    ["", null],
    ["08", null],
    ["8.0", null],
    ["99999999999999999999", null],
  ])("reads the selector's %j as %j", (text, id) => {
    expect(selectedCaseId(text)).toBe(id);
  });
});

describe("runProgressText", () => {
  it.each<[Record<string, unknown>, string | null]>([
    [{ status: "RUNNING" }, null],
    [{ status: "RUNNING", counts: { total: 1200, processed: 12 } }, "12 of 1,200 files processed"],
    [
      { status: "RUNNING", total: 40, processed: 40, failed: 2, skipped: 3 },
      "40 of 40 files processed · 2 failed · 3 skipped",
    ],
    [{ status: "RUNNING", counts: { downloaded: 5, ocr_pages: 9 } }, "downloaded 5 · ocr pages 9"],
    [
      {
        status: "RUNNING",
        counts: { pending: 2, filed: 6, held: 1, duplicate: 2, skipped: 1, failed: 1 },
        documents_processing: 4,
      },
      "11 of 13 files read · 6 filed · 1 held for review · 2 already on file · 2 not taken — 4 documents still processing",
    ],
    [
      { status: "COMPLETED", counts: { pending: 0, filed: 1, held: 0, duplicate: 0 } },
      "1 of 1 file read · 1 filed",
    ],
  ])("%j reads %j", (status, text) => {
    expect(runProgressText(status)).toBe(text);
  });
});

describe("confidenceBarTone", () => {
  it.each([
    [0.95, "success"],
    [0.8, "warning"],
    [0.51, "warning"],
    [0.5, "failure"],
    [0, "failure"],
  ])("%s is %s", (value, tone) => {
    expect(confidenceBarTone(value)).toBe(tone);
  });
});
