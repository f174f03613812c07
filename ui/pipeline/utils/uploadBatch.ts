import type { UploadResponse } from "../api/uploadTypes";

export type UploadItemStatus =
  "pending" | "uploading" | "processing" | "success" | "unconfirmed" | "skipped" | "error";

/** A file handed to a batch: a picked or dropped file, or a scanned one read when its turn comes. */
export type BatchFile = File | { name: string; read: () => Promise<File> };

export interface UploadItem {
  key: string;
  name: string;
  status: UploadItemStatus;
  progress: number;
  detail: string | null;
  /** Kept while the item may still be sent (pending) or re-sent as an updated version. */
  rawFile: BatchFile | null;
  result: (UploadResponse & { chunks_indexed?: number | null }) | null;
  processingStartedAt: number | null;
  elapsedLabel: string | null;
  overwriteError: boolean;
}

export const TERMINAL: ReadonlySet<UploadItemStatus> = new Set([
  "success",
  "unconfirmed",
  "skipped",
  "error",
]);

/** "1 document", "3 documents". */
export function counted(n: number, noun: string): string {
  return `${n} ${noun}${n === 1 ? "" : "s"}`;
}

/** 42 → "42s", 125 → "2m 5s". */
export function elapsedLabel(seconds: number): string {
  const s = Math.max(0, Math.round(seconds));
  return s < 60 ? `${s}s` : `${Math.floor(s / 60)}m ${s % 60}s`;
}

/** Whether the item may be re-sent as an updated version of the document it duplicates. */
export function canResend(item: UploadItem): boolean {
  return (
    item.status === "skipped" &&
    item.rawFile !== null &&
    item.result?.duplicate_match === "filename" &&
    item.result?.overwrite_allowed === true
  );
}

export function itemText(item: UploadItem, typeLabel: (type: string) => string): string {
  switch (item.status) {
    case "pending":
      return "Waiting…";
    case "uploading":
      return `Uploading… ${item.progress}%`;
    case "processing":
      return `Processing — OCR and classification${item.elapsedLabel ? ` · ${item.elapsedLabel}` : ""}`;
    case "success":
      if (item.result?.ai_doc_class) return typeLabel(item.result.ai_doc_class);
      return item.result?.text_extracted === false ? "No text extracted" : "Processed";
    case "unconfirmed":
      return item.detail ?? "Uploaded — still processing on the server";
    case "skipped":
      return item.detail ?? "Skipped";
    case "error":
      return item.detail ?? "Failed";
  }
}

export function batchHeading(items: readonly UploadItem[]): string {
  if (items.length === 1) return "Uploading document…";
  const done = items.filter((i) => TERMINAL.has(i.status)).length;
  return `Uploading ${counted(items.length, "document")} — ${done} of ${items.length} done`;
}

function countOf(items: readonly UploadItem[], status: UploadItemStatus): number {
  return items.filter((i) => i.status === status).length;
}

export type SummaryTone = "success" | "warning" | "failure";

export function summaryTone(items: readonly UploadItem[]): SummaryTone {
  const errors = countOf(items, "error");
  if (items.length > 0 && errors === items.length) return "failure";
  const successes = countOf(items, "success");
  if (errors > 0) return "warning";
  if (successes === 0 && (countOf(items, "unconfirmed") > 0 || countOf(items, "skipped") > 0)) {
    return "warning";
  }
  return "success";
}

export function summaryTitle(items: readonly UploadItem[]): string {
  if (items.length === 1) {
    const [item] = items;
    switch (item.status) {
      case "success":
        return "Document processed successfully";
      case "unconfirmed":
        return "Uploaded — still processing";
      case "skipped":
        if (item.overwriteError) return "Updated-version upload failed";
        return item.result?.existing_document_id != null
          ? "Duplicate — already exists"
          : "File skipped";
      default:
        return "Upload failed";
    }
  }
  const parts: string[] = [];
  const uploaded = countOf(items, "success") + countOf(items, "unconfirmed");
  const unconfirmed = countOf(items, "unconfirmed");
  if (uploaded > 0) {
    parts.push(
      `${counted(uploaded, "document")} uploaded${unconfirmed > 0 ? ` (${unconfirmed} still processing)` : ""}`,
    );
  }
  const skipped = countOf(items, "skipped");
  if (skipped > 0) parts.push(`${counted(skipped, "item")} skipped`);
  const failed = countOf(items, "error");
  if (failed > 0) parts.push(`${counted(failed, "upload")} failed`);
  return parts.join(" · ");
}

/** A finished batch dismisses itself when nothing in it needs the user. */
export function shouldAutoDismiss(items: readonly UploadItem[]): boolean {
  return !items.some((i) => i.status === "error" || i.status === "unconfirmed" || canResend(i));
}

export const ITEM_TAG: Readonly<Partial<Record<UploadItemStatus, string>>> = {
  success: "OK",
  unconfirmed: "Wait",
  skipped: "Skip",
  error: "Fail",
};
