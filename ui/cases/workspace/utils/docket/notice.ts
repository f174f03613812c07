/** The acquisition notice: how each step of an acquisition changes it, and what it says. */

import { DEFAULT_PROVIDER, acquisitionMode, entryTitle } from "./entries";
import type { AcquireAnswer, AcquisitionNotice, DocketEntry, DocketResponse } from "./types";

export const ACCEPTED_MESSAGE =
  "Durable workflow accepted. You can leave this page; Tarsel will continue processing.";
export const WORKFLOW_ATTENTION = "The durable acquisition workflow needs attention.";
export const ENTRY_GONE = "The docket entry is no longer present in the mirror.";
export const ACQUIRE_FAILED = "The docket acquisition did not complete.";

/** Confirming an acquisition: the notice follows that entry from now on. */
export function noticeOnConfirm(entry: DocketEntry): AcquisitionNotice {
  return {
    status: "working",
    mode: acquisitionMode(entry),
    title: entryTitle(entry),
    entryId: entry.id,
  };
}

/** The service accepted the request (or already held the document). */
export function noticeAfterAcquire(
  notice: AcquisitionNotice,
  answer: AcquireAnswer | null | undefined,
): AcquisitionNotice {
  const acquisition = answer?.acquisition ?? {};
  const documentId = typeof acquisition.document_id === "number" ? acquisition.document_id : null;
  return {
    ...notice,
    status: acquisition.status === "already_acquired" ? "complete" : "working",
    queueId: acquisition.queue_id ?? null,
    documentId,
    message: documentId === null ? ACCEPTED_MESSAGE : notice.message,
  };
}

/** The request itself failed; without an entry id later docket reads leave the notice alone. */
export function noticeAfterAcquireFailure(
  notice: AcquisitionNotice,
  error: unknown,
): AcquisitionNotice {
  const message = error instanceof Error && error.message ? error.message : ACQUIRE_FAILED;
  return { status: "error", mode: notice.mode, title: notice.title, message };
}

/** A docket read handed to the frame moves a working notice on by its entry's state. */
export function noticeAfterDocket(
  notice: AcquisitionNotice | null,
  docket: DocketResponse | null | undefined,
): AcquisitionNotice | null {
  if (!notice || notice.status !== "working" || notice.entryId === undefined || !docket) {
    return notice;
  }
  const entry = (docket.entries ?? []).find((e) => e.id === notice.entryId);
  if (!entry) return { ...notice, status: "error", message: ENTRY_GONE };
  if (entry.acquisition_status === "acquired" && typeof entry.linked_document_id === "number") {
    return { ...notice, status: "complete", documentId: entry.linked_document_id };
  }
  if (entry.queue_status === "failed" || entry.acquisition_status === "failed") {
    const error =
      typeof entry.queue_error === "string" && entry.queue_error ? entry.queue_error : null;
    return { ...notice, status: "error", message: error ?? WORKFLOW_ATTENTION };
  }
  const progress =
    typeof entry.queue_progress === "string" && entry.queue_progress ? entry.queue_progress : null;
  if (progress === null || progress === notice.message) return notice;
  return { ...notice, message: progress };
}

export interface NoticeText {
  heading: string;
  body: string;
}

export function noticeText(notice: AcquisitionNotice, provider = DEFAULT_PROVIDER): NoticeText {
  if (notice.status === "error") {
    return { heading: "Docket acquisition failed", body: notice.message ?? ACQUIRE_FAILED };
  }
  if (notice.status === "complete") {
    const id = typeof notice.documentId === "number" ? ` as document #${notice.documentId}` : "";
    return {
      heading: "Docket document acquired",
      body: `Tarsel stored the PDF${id} and completed document intelligence. It is ready to read and query.`,
    };
  }
  if (notice.mode === "order") {
    return {
      heading: `Fetching document from ${provider}`,
      body:
        notice.message ||
        `${provider} is retrieving this from the court. The durable workflow will continue if you leave this page.`,
    };
  }
  return {
    heading: "Downloading docket document",
    body: notice.message || "Tarsel is downloading, storing, and indexing this document now.",
  };
}
