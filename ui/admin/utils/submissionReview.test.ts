import { describe, expect, it } from "vitest";
import type { AdminSubmission } from "../api/submissions";
import { approvalNotice, estimateText, flaggedCount, uploadedCount } from "./submissionReview";

const submission = (overrides: Partial<AdminSubmission>): AdminSubmission => ({
  id: 1,
  ...overrides,
});

describe("submission review rows", () => {
  it("counts the uploaded and the flagged entries of a manifest", () => {
    const manifest = Array.from({ length: 12 }, (_, i) => ({
      name: `f${i}.pdf`,
      r2_key: i < 9 ? `sub/1/f${i}` : i === 9 ? "" : null,
      flags: i === 0 ? ["empty"] : i === 1 ? [] : undefined,
    }));
    const row = submission({ manifest, file_count: 12 });
    expect(`${uploadedCount(row)}/${row.file_count}`).toBe("9/12");
    expect(flaggedCount(row)).toBe(1);
    expect(uploadedCount(submission({ manifest: null }))).toBe(0);
  });

  it.each([
    [{ cost_usd_low: 4, cost_usd_high: 9.5 }, "$4–$9.5"],
    [{ cost_usd_low: 4 }, "—"],
    [null, "—"],
  ])("estimate %j reads %s", (cost_estimate, text) => {
    expect(estimateText(submission({ cost_estimate }))).toBe(text);
  });
});

describe("approvalNotice", () => {
  it.each([
    [
      { documents_staged: 7, case_id: 42, created_case: true, batch_already_running: false },
      "success",
      "Approved — 7 file(s) on new case TAR-42; processing run started.",
    ],
    [
      { documents_staged: 2, case_id: 9, created_case: false, batch_already_running: true },
      "success",
      "Approved — 2 file(s) added to TAR-9; processing run already running.",
    ],
    [
      { documents_staged: 5, case_id: 42, created_case: true, batch_error: "worker offline." },
      "warning",
      "Approved — 5 file(s) staged on TAR-42, but the processing run did not start: worker offline. Use Process All on the Pipeline tab once Temporal is back.",
    ],
  ])("%j", (result, tone, text) => {
    expect(approvalNotice(result)).toEqual({ tone, text });
  });
});
