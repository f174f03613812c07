import { describe, expect, it } from "vitest";
import { ApiError } from "@/core/api/ApiError";
import {
  ACCEPTED_MESSAGE,
  ENTRY_GONE,
  WORKFLOW_ATTENTION,
  noticeAfterAcquire,
  noticeAfterAcquireFailure,
  noticeAfterDocket,
  noticeOnConfirm,
  noticeText,
} from "./notice";
import type { AcquisitionNotice, DocketEntry } from "./types";

const working: AcquisitionNotice = {
  status: "working",
  mode: "download",
  title: "Verified Bill of Particulars",
  entryId: 5,
  message: "Queued",
};
const docketWith = (entry?: Partial<DocketEntry>) => ({
  entries: entry ? [{ id: 5, ...entry }] : [{ id: 6 }],
});

describe("noticeAfterDocket", () => {
  it.each<[string, ReturnType<typeof docketWith>, Partial<AcquisitionNotice>]>([
    [
      "acquired and linked: complete with the document",
      docketWith({ acquisition_status: "acquired", linked_document_id: 88 }),
      { status: "complete", documentId: 88 },
    ],
    [
      "acquired but not linked yet: still working",
      docketWith({ acquisition_status: "acquired", queue_progress: "Indexing" }),
      { status: "working", message: "Indexing" },
    ],
    [
      "failed queue with its error",
      docketWith({ queue_status: "failed", queue_error: "Quota exhausted" }),
      { status: "error", message: "Quota exhausted" },
    ],
    [
      "failed acquisition without an error",
      docketWith({ acquisition_status: "failed" }),
      { status: "error", message: WORKFLOW_ATTENTION },
    ],
    [
      "progress replaces the message",
      docketWith({ queue_status: "downloading", queue_progress: "Downloading 2 of 3" }),
      { status: "working", message: "Downloading 2 of 3" },
    ],
    [
      "no progress keeps the previous message",
      docketWith({ queue_status: "storing" }),
      { status: "working", message: "Queued" },
    ],
    ["the entry vanished", docketWith(), { status: "error", message: ENTRY_GONE }],
  ])("%s", (_name, docket, expected) => {
    expect(noticeAfterDocket(working, docket)).toMatchObject({ ...expected, title: working.title });
  });

  it.each<[string, AcquisitionNotice | null]>([
    ["no notice", null],
    ["a complete notice", { ...working, status: "complete" }],
    ["an error notice", { ...working, status: "error" }],
    ["a failed request (no entry)", { status: "working", mode: "order", title: "x" }],
  ])("leaves %s alone", (_name, notice) => {
    expect(noticeAfterDocket(notice, docketWith())).toBe(notice);
  });
});

describe("an acquisition's own answers", () => {
  const entry: DocketEntry = { id: 5, document_name: "Summons", requires_unicourt_order: true };

  it("follows the confirmed entry in its mode", () => {
    expect(noticeOnConfirm(entry)).toEqual({
      status: "working",
      mode: "order",
      title: "Summons",
      entryId: 5,
    });
  });

  it.each([
    [
      "accepted",
      { acquisition: { status: "queued", queue_id: "q1" } },
      { status: "working", queueId: "q1", documentId: null, message: ACCEPTED_MESSAGE },
    ],
    [
      "already acquired with a document",
      { acquisition: { status: "already_acquired", document_id: 31 } },
      { status: "complete", documentId: 31 },
    ],
    ["an empty answer", {}, { status: "working", message: ACCEPTED_MESSAGE }],
  ])("%s", (_name, answer, expected) => {
    expect(noticeAfterAcquire(noticeOnConfirm(entry), answer)).toMatchObject(expected);
  });

  it("a failed request keeps its message and drops the entry", () => {
    const failed = noticeAfterAcquireFailure(working, new ApiError("Quota reached", 429));
    expect(failed).toEqual({
      status: "error",
      mode: "download",
      title: working.title,
      message: "Quota reached",
    });
    expect(noticeAfterAcquireFailure(working, "boom").message).toBe(
      "The docket acquisition did not complete.",
    );
  });
});

describe("noticeText", () => {
  it.each<[Partial<AcquisitionNotice>, string, string]>([
    [{ status: "error", message: "Quota reached" }, "Docket acquisition failed", "Quota reached"],
    [
      { status: "complete", documentId: 31 },
      "Docket document acquired",
      "Tarsel stored the PDF as document #31 and completed document intelligence. It is ready to read and query.",
    ],
    [
      { status: "complete", documentId: null },
      "Docket document acquired",
      "Tarsel stored the PDF and completed document intelligence. It is ready to read and query.",
    ],
    [
      { status: "working", mode: "order", message: null },
      "Fetching document from UniCourt",
      "UniCourt is retrieving this from the court. The durable workflow will continue if you leave this page.",
    ],
    [
      { status: "working", mode: "download", message: null },
      "Downloading docket document",
      "Tarsel is downloading, storing, and indexing this document now.",
    ],
    [
      { status: "working", mode: "download", message: "Storing" },
      "Downloading docket document",
      "Storing",
    ],
  ])("%j", (fields, heading, body) => {
    expect(noticeText({ ...working, ...fields })).toEqual({ heading, body });
  });
});
