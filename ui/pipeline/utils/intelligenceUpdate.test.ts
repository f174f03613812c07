import { describe, expect, it } from "vitest";
import type { CaseStatus, ExtractAnswer } from "../api/caseIntelligence";
import {
  BRIEFING_FAILED,
  baselineOf,
  briefingPollStep,
  startOutcome,
  updateButtonView,
  updatePollStep,
  type UpdateJob,
  type UpdateStatus,
} from "./intelligenceUpdate";

describe("startOutcome", () => {
  const baseline = baselineOf({ extracted_docs: 40, total_docs: 45 });
  it.each<[string, ExtractAnswer | null, UpdateStatus, number | null]>([
    [
      "a started run",
      { status: "started", workflow_id: " wf-1 ", pending_docs: 10 },
      { kind: "processing", count: 10 },
      45,
    ],
    [
      "a joined run",
      {
        status: "already_running",
        workflow_id: "wf-1",
        retryable_pending_docs: 3,
        pending_docs: 9,
      },
      { kind: "processing", count: 3 },
      43,
    ],
    [
      "a run without its id",
      { status: "started", workflow_id: "  ", pending_docs: 10 },
      { kind: "error" },
      null,
    ],
    ["a blocked case", { status: "blocked", pending_docs: 4 }, { kind: "blocked" }, null],
    ["nothing to do", { status: "no_work" }, { kind: "no_work" }, null],
    [
      "a start with nothing pending",
      { status: "started", workflow_id: "wf-1", pending_docs: 0 },
      { kind: "no_work" },
      null,
    ],
    [
      "an unknown answer",
      { status: "queued", workflow_id: "wf-1", pending_docs: 2 },
      { kind: "error" },
      null,
    ],
    ["a failed request", null, { kind: "error" }, null],
  ])("%s", (_name, answer, status, target) => {
    const outcome = startOutcome(baseline, answer);
    expect(outcome.status).toEqual(status);
    expect(outcome.job?.targetExtracted ?? null).toBe(target);
  });

  it("does not cap the target without a total, and a failed baseline counts from zero", () => {
    const outcome = startOutcome(baselineOf(null), {
      status: "started",
      workflow_id: "w",
      pending_docs: 7,
    });
    expect(outcome.job).toEqual({
      workflowId: "w",
      pendingDocs: 7,
      baselineExtracted: 0,
      targetExtracted: 7,
    });
  });
});

describe("updatePollStep", () => {
  const job: UpdateJob = {
    workflowId: "wf",
    pendingDocs: 10,
    baselineExtracted: 40,
    targetExtracted: 45,
  };
  const running = { status: "running" };
  type Row = [string, number, CaseStatus | null, Partial<ReturnType<typeof updatePollStep>>];
  it.each<Row>([
    [
      "finishes at the target",
      2,
      { extracted_docs: 45, extractable_docs: 50, pending_docs: 2, retryable_pending_docs: 2 },
      {
        status: { kind: "done", count: 5 },
        stop: true,
        refetchCase: true,
        reloadSinceBriefing: true,
      },
    ],
    [
      "shows progress below the target",
      2,
      { extracted_docs: 42, extractable_docs: 50, pending_docs: 3 },
      { status: { kind: "progress", extracted: 42, extractable: 50, remaining: 3 }, stop: false },
    ],
    [
      "never finishes a running run through the counts",
      3,
      {
        extracted_docs: 45,
        extractable_docs: 50,
        pending_docs: 0,
        retryable_pending_docs: 0,
        workflow_status: running,
      },
      {
        status: { kind: "progress", extracted: 45, extractable: 50, remaining: 0 },
        stop: false,
        refetchCase: false,
      },
    ],
    [
      "ends a running run at poll 60 unconfirmed",
      60,
      { extracted_docs: 41, pending_docs: 4, workflow_status: running },
      {
        status: { kind: "unconfirmed", count: 4 },
        stop: true,
        refetchCase: true,
        reloadSinceBriefing: false,
      },
    ],
    [
      "finishes at a completed run",
      4,
      { extracted_docs: 43, workflow_status: { status: "completed" } },
      { status: { kind: "done", count: 3 }, stop: true, reloadSinceBriefing: true },
    ],
    [
      "blocks at a failed run",
      4,
      { extracted_docs: 43, workflow_status: { status: "timed_out" } },
      { status: { kind: "blocked" }, stop: true, refetchCase: true, reloadSinceBriefing: false },
    ],
    [
      "blocks when only failures remain below the target",
      2,
      { extracted_docs: 43, retryable_pending_docs: 0, failed_pending_docs: 2, pending_docs: 2 },
      { status: { kind: "blocked" }, stop: true, refetchCase: true },
    ],
    [
      "finishes when nothing retryable remains and nothing failed",
      2,
      { extracted_docs: 43, retryable_pending_docs: 0, pending_docs: 0 },
      { status: { kind: "done", count: 3 }, stop: true, reloadSinceBriefing: true },
    ],
    ["keeps the status on a failed poll", 5, null, { stop: false, refetchCase: false }],
    [
      "ends a failed last poll unconfirmed without a refetch",
      60,
      null,
      { status: { kind: "unconfirmed", count: 10 }, stop: true, refetchCase: false },
    ],
  ])("%s", (_name, poll, answer, expected) => {
    const step = updatePollStep(job, poll, answer, 10);
    expect(step).toMatchObject(expected);
    if (!("status" in expected)) expect(step.status).toBeUndefined();
  });

  it("remembers the last pending count when a poll carries none", () => {
    const first = updatePollStep(
      job,
      1,
      { extracted_docs: 41, extractable_docs: 50, pending_docs: 6 },
      10,
    );
    const second = updatePollStep(
      job,
      60,
      { extracted_docs: 42, extractable_docs: 50 },
      first.lastPending,
    );
    expect(second.status).toEqual({ kind: "unconfirmed", count: 6 });
  });
});

describe("briefingPollStep", () => {
  it.each<[string, number, CaseStatus | null, ReturnType<typeof briefingPollStep>]>([
    // The service keeps has_briefing false while its job runs, even for a case that had one.
    [
      "waits while the job runs",
      1,
      { has_briefing: false, briefing_job: { status: "running" } },
      { stop: false, refetchCase: false, error: null },
    ],
    [
      "stops at the new briefing",
      1,
      { has_briefing: true, briefing_job: { status: "completed" } },
      { stop: true, refetchCase: true, error: null },
    ],
    [
      "ends a failed job with its message",
      3,
      {
        has_briefing: false,
        briefing_job: { status: "failed", error: "No extracted text to brief from" },
      },
      { stop: true, refetchCase: false, error: "No extracted text to brief from" },
    ],
    [
      "ends a failed job without a message",
      3,
      { has_briefing: false, briefing_job: { status: "terminated", error: "" } },
      { stop: true, refetchCase: false, error: BRIEFING_FAILED },
    ],
    ["waits through a failed read", 59, null, { stop: false, refetchCase: false, error: null }],
    ["gives up at poll 60", 60, null, { stop: true, refetchCase: false, error: null }],
  ])("%s", (_name, poll, answer, expected) => {
    expect(briefingPollStep(poll, answer)).toEqual(expected);
  });
});

describe("updateButtonView", () => {
  it.each<[UpdateStatus, string, string | null, boolean]>([
    [{ kind: "none" }, "Update Intelligence", null, false],
    [{ kind: "processing", count: 1 }, "Processing 1 document…", null, false],
    [{ kind: "processing", count: 3 }, "Processing 3 documents…", null, false],
    [
      { kind: "progress", extracted: 4, extractable: 9, remaining: 5 },
      "Processing… 5 remaining (4 of 9 extracted)",
      null,
      false,
    ],
    [
      { kind: "progress", extracted: 4, extractable: 9, remaining: null },
      "Processing… 4 of 9 extracted",
      null,
      false,
    ],
    [{ kind: "done", count: 5 }, "Intelligence updated — 5 processed", null, true],
    [{ kind: "no_work" }, "Intelligence up to date", null, true],
    [{ kind: "blocked" }, "Update Intelligence blocked — failures require review", null, true],
    [
      { kind: "unconfirmed", count: 1 },
      "Still processing 1 document",
      "Large documents may still be running — check back or refresh",
      true,
    ],
    [
      { kind: "unconfirmed", count: null },
      "Processing started",
      "Completion not yet confirmed — check back or refresh",
      true,
    ],
    [
      { kind: "error" },
      "Update Intelligence did not start",
      "No durable workflow was confirmed — try again",
      true,
    ],
  ])("%j", (status, label, note, dismissible) => {
    expect(updateButtonView(status)).toMatchObject({ label, note, dismissible });
  });
});
