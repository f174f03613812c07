/** How one docket row reads: its title, mode, chips, event label and action. */

import { numericDate, titleCaseEnum } from "../format";
import type { AcquisitionMode, DocketEntry, DocketResponse } from "./types";

export const DEFAULT_PROVIDER = "UniCourt";

/** The provider's name as the service reports it; the mirror's usual source otherwise. */
export function providerName(docket: DocketResponse | null | undefined): string {
  const name = docket?.provider?.name;
  return typeof name === "string" && name.trim() !== "" ? name.trim() : DEFAULT_PROVIDER;
}

export const ACTIVE_QUEUE_STATUSES: readonly string[] = [
  "queued",
  "fetching_metadata",
  "ordering",
  "downloading",
  "storing",
  "processing",
];

export function isActiveQueueStatus(status: unknown): boolean {
  return typeof status === "string" && ACTIVE_QUEUE_STATUSES.includes(status);
}

export function hasActiveEntry(docket: DocketResponse | null | undefined): boolean {
  return (docket?.entries ?? []).some((e) => isActiveQueueStatus(e.queue_status));
}

function text(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

export function acquisitionMode(entry: DocketEntry): AcquisitionMode {
  return entry.requires_unicourt_order === true || entry.acquisition_mode === "order"
    ? "order"
    : "download";
}

export function entryTitle(entry: DocketEntry): string {
  return (
    text(entry.document_name) ??
    text(entry.document_description) ??
    text(entry.entry_text) ??
    "this docket document"
  );
}

/** The line under the title: the entry text when it adds to the name, else the description. */
export function entrySubtitle(entry: DocketEntry): string | null {
  const name = text(entry.document_name);
  const body = text(entry.entry_text);
  if (name && body && name !== body) return body;
  const description = text(entry.document_description);
  return description && description !== entryTitle(entry) ? description : null;
}

export function entryDate(entry: DocketEntry): string {
  return numericDate(entry.document_filed_date ?? entry.docket_entry_date) ?? "—";
}

export function isEventRow(entry: DocketEntry): boolean {
  return entry.entry_kind === "event";
}

export function isLinked(entry: DocketEntry): boolean {
  return typeof entry.linked_document_id === "number" && entry.linked_document_id > 0;
}

export function isFailedEntry(entry: DocketEntry): boolean {
  return (
    (entry.queue_status === "failed" || entry.acquisition_status === "failed") && !isLinked(entry)
  );
}

const FILING_WORDS = [
  "affidavit",
  "affirmation",
  "answer",
  "bill of particulars",
  "complaint",
  "decision",
  "exhibit",
  "judgment",
  "letter",
  "motion",
  "notice",
  "order",
  "petition",
  "stipulation",
  "subpoena",
  "summons",
  "transcript",
];

/** An event row that names a filing lacks only the provider's document id; others are events. */
export function eventLabel(entry: DocketEntry, provider = DEFAULT_PROVIDER): string {
  const words = [entry.document_name, entry.document_description, entry.entry_text]
    .filter((v): v is string => typeof v === "string")
    .join(" ")
    .toLowerCase();
  return FILING_WORDS.some((w) => words.includes(w)) ? `No ${provider} document ID` : "Event only";
}

export type ChipTone = "success" | "accent" | "danger" | "muted";

export function statusTone(status: string): ChipTone {
  if (status === "acquired") return "success";
  if (status === "failed" || status === "quota_blocked") return "danger";
  if (status === "queued" || status === "fetching" || isActiveQueueStatus(status)) return "accent";
  return "muted";
}

export interface Chip {
  label: string;
  tone: ChipTone;
}

export function entryChips(entry: DocketEntry, provider = DEFAULT_PROVIDER): Chip[] {
  const chips: Chip[] = [{ label: isEventRow(entry) ? "Event" : "Document", tone: "muted" }];
  if (entry.source_is_primary === false) {
    const source = text(entry.source_case_number) ?? text(entry.source_caption);
    chips.push({ label: `Related source ${source ?? ""}`.trim(), tone: "muted" });
  }
  for (const status of [entry.acquisition_status, entry.queue_status]) {
    const value = text(status);
    if (value) chips.push({ label: titleCaseEnum(value), tone: statusTone(value) });
  }
  const priority = text(entry.strategic_priority);
  if (priority) chips.push({ label: titleCaseEnum(priority), tone: "muted" });
  if (entry.motion_sequence !== null && entry.motion_sequence !== undefined) {
    if (String(entry.motion_sequence).trim() !== "") {
      chips.push({ label: `Motion ${entry.motion_sequence}`, tone: "muted" });
    }
  }
  if (isLinked(entry))
    chips.push({ label: `Document #${entry.linked_document_id}`, tone: "muted" });
  if (entry.acquisition_status === "acquired") {
    chips.push({ label: `Acquired from ${provider}`, tone: "success" });
  } else if (isLinked(entry)) {
    chips.push({ label: "Matched to existing case file", tone: "muted" });
  }
  return chips;
}

export type EntryAction =
  | { kind: "open"; text: "Open doc"; documentId: number }
  | { kind: "retry"; text: "Retry acquisition" }
  | { kind: "acquire"; text: string; disabled: boolean }
  | { kind: "none" };

/** The row's one action, as the row's state and the page's mode allow. */
export function entryAction(
  entry: DocketEntry,
  {
    inFlight,
    readOnly,
    provider = DEFAULT_PROVIDER,
  }: {
    inFlight: boolean;
    readOnly: boolean;
    provider?: string;
  },
): EntryAction {
  if (isLinked(entry)) {
    return { kind: "open", text: "Open doc", documentId: entry.linked_document_id as number };
  }
  if (readOnly) return { kind: "none" };
  if (isFailedEntry(entry)) return { kind: "retry", text: "Retry acquisition" };
  const mode = acquisitionMode(entry);
  const active = isActiveQueueStatus(entry.queue_status);
  const canAcquire = entry.can_acquire === true;
  let label: string;
  if (inFlight) label = mode === "order" ? "Fetching…" : "Acquiring";
  else if (active) {
    label =
      entry.queue_status === "ordering"
        ? "Ordering…"
        : entry.queue_status === "processing"
          ? "Processing…"
          : "In progress…";
  } else if (canAcquire) label = mode === "order" ? "Request" : "Acquire";
  else if (isEventRow(entry)) label = eventLabel(entry, provider);
  else label = "Unavailable";
  return { kind: "acquire", text: label, disabled: inFlight || active || !canAcquire };
}

/** A press opens the confirmation only for an acquirable entry while no request is in flight. */
export function acquirePressAllowed(entry: DocketEntry, inFlightEntryId: number | null): boolean {
  return entry.can_acquire === true && inFlightEntryId === null;
}
