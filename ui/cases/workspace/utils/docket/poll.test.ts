import { describe, expect, it } from "vitest";
import {
  docketPollBase,
  docketPollMode,
  refreshAfterAnswer,
  refreshBox,
  refreshButton,
  refreshPress,
} from "./poll";
import type { AcquisitionNotice, DocketResponse } from "./types";

const docket = (fields: Partial<DocketResponse> = {}): DocketResponse => ({
  entries: [{ id: 1, queue_status: null }],
  ...fields,
});
const working: AcquisitionNotice = { status: "working", mode: "download", title: "x", entryId: 1 };

describe("docketPollMode", () => {
  it.each<[string, DocketResponse | null, AcquisitionNotice | null, boolean, boolean]>([
    ["nothing under way", docket(), null, false, false],
    ["no docket", null, null, false, false],
    ["a queued refresh", docket({ refresh: { status: "queued" } }), null, true, false],
    ["a running refresh", docket({ refresh: { status: "refreshing" } }), null, true, false],
    ["a finished refresh", docket({ refresh: { status: "complete" } }), null, false, false],
    ["a failed refresh", docket({ refresh: { status: "failed" } }), null, false, false],
    [
      "an active entry",
      docket({ entries: [{ id: 1, queue_status: "storing" }] }),
      null,
      true,
      true,
    ],
    [
      "a failed entry",
      docket({ entries: [{ id: 1, queue_status: "failed" }] }),
      null,
      false,
      false,
    ],
    ["a working notice", docket(), working, true, true],
    ["a complete notice", docket(), { ...working, status: "complete" }, false, false],
  ])("%s", (_name, d, notice, active, fast) => {
    expect(docketPollMode(d, notice)).toEqual({ active, fast });
  });

  it("polls every 3.5 s when fast and every 5 s otherwise", () => {
    expect([docketPollBase(true), docketPollBase(false)]).toEqual([3500, 5000]);
  });
});

describe("the refresh button", () => {
  it.each<[string, DocketResponse | null, boolean, boolean]>([
    ["idle", docket(), false, true],
    ["after a failed refresh", docket({ refresh: { status: "failed" } }), false, true],
    ["while one is queued", docket({ refresh: { status: "queued" } }), false, false],
    ["while one is refreshing", docket({ refresh: { status: "refreshing" } }), false, false],
    ["while the docket loads", docket(), true, false],
  ])("%s: reconnects the poll; sends a refresh: %s", (_name, d, loading, send) => {
    expect(refreshPress(d, loading)).toEqual({ restart: true, send });
  });

  it.each<[string, DocketResponse, boolean, boolean, string, boolean]>([
    ["idle", docket(), false, false, "Refresh metadata", false],
    ["failed", docket({ refresh: { status: "failed" } }), false, false, "Retry refresh", false],
    ["queued", docket({ refresh: { status: "queued" } }), false, false, "Refresh metadata", true],
    [
      "queued, halted",
      docket({ refresh: { status: "queued" } }),
      false,
      true,
      "Refresh metadata",
      false,
    ],
    ["loading", docket({ refresh: { status: "failed" } }), true, false, "Refresh metadata", true],
  ])("%s reads %s", (_name, d, loading, halted, text, disabled) => {
    expect(refreshButton(d, { loading, halted })).toMatchObject({ text, disabled });
  });

  it("shows the accepted refresh as queued unless its answer says otherwise", () => {
    const previous = { status: "complete", progress_message: "Synced 12 rows" };
    expect(refreshAfterAnswer(previous, {})).toEqual({ ...previous, status: "queued" });
    expect(refreshAfterAnswer(previous, { refresh: { status: "refreshing" } })).toEqual({
      status: "refreshing",
    });
    expect(refreshAfterAnswer(null, { refresh: { progress_message: "Started" } })).toEqual({
      progress_message: "Started",
      status: "queued",
    });
  });
});

describe("refreshBox", () => {
  it.each<[string, Parameters<typeof refreshBox>[0], string | null, unknown]>([
    ["nothing to tell", null, null, null],
    [
      "queued",
      { status: "queued" },
      null,
      {
        spinning: true,
        heading: "Refreshing docket metadata",
        body: "The durable workflow is continuing in the background.",
      },
    ],
    [
      "complete with progress",
      { status: "complete", progress_message: "Synced 40 rows" },
      null,
      { spinning: false, heading: "Docket metadata is current", body: "Synced 40 rows" },
    ],
    [
      "failed with its error",
      { status: "failed", error: "Provider timeout", progress_message: "x" },
      null,
      { spinning: false, heading: "Metadata refresh needs attention", body: "Provider timeout" },
    ],
    [
      "a failed press over a finished refresh",
      { status: "complete" },
      "Case docket refresh error: 502",
      {
        spinning: false,
        heading: "Metadata refresh needs attention",
        body: "Case docket refresh error: 502",
      },
    ],
  ])("%s", (_name, refresh, error, expected) => {
    expect(refreshBox(refresh, error)).toEqual(expected);
  });
});
