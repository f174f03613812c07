/** The docket's counts, its mirror summary and the same-index sources it follows. */

import type { DocketResponse } from "./types";

export interface DocketCounts {
  total: number;
  events: number;
  documents: number;
  acquired: number;
  high_value: number;
}

function count(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

/** The tiles' numbers: as the service states them, 0 when missing. */
export function tileCounts(docket: DocketResponse): DocketCounts {
  const s = docket.summary ?? {};
  return {
    total: count(s.total) ?? 0,
    events: count(s.events) ?? 0,
    documents: count(s.documents) ?? 0,
    acquired: count(s.acquired) ?? 0,
    high_value: count(s.high_value) ?? 0,
  };
}

/** The mirror summary's numbers: a count the service leaves out is counted from the rows. */
export function mirrorCounts(docket: DocketResponse): Omit<DocketCounts, "high_value"> {
  const s = docket.summary ?? {};
  const entries = docket.entries ?? [];
  return {
    total: count(s.total) ?? entries.length,
    events: count(s.events) ?? entries.filter((e) => e.entry_kind === "event").length,
    documents: count(s.documents) ?? entries.filter((e) => e.entry_kind === "document").length,
    acquired:
      count(s.acquired) ?? entries.filter((e) => e.acquisition_status === "acquired").length,
  };
}

export interface SameIndexSource {
  index: string | null;
  caption: string | null;
}

function text(value: unknown): string | null {
  if (typeof value === "number") return String(value);
  return typeof value === "string" && value.trim() !== "" ? value.trim() : null;
}

/** Distinct non-primary sources by their index (case number, else provider case id). */
export function sameIndexSources(docket: DocketResponse): SameIndexSource[] {
  const seen = new Map<string, SameIndexSource>();
  for (const entry of docket.entries ?? []) {
    if (entry.source_is_primary !== false) continue;
    const index = text(entry.source_case_number) ?? text(entry.unicourt_case_id);
    const caption = text(entry.source_caption);
    const key = index ?? `caption:${caption ?? ""}`;
    const known = seen.get(key);
    if (!known) seen.set(key, { index, caption });
    else if (!known.caption && caption) known.caption = caption;
  }
  return [...seen.values()];
}

export function sourceText(source: SameIndexSource): string {
  if (source.index && source.caption) return `${source.index} (${source.caption})`;
  return source.index ?? source.caption ?? "a related source";
}

/** The key of the session's dismissed callouts for this docket. */
export function calloutKey(docket: DocketResponse): string {
  return text(docket.case_id) ?? text(docket.nyscef_index_number) ?? "case";
}

export function calloutStorageKey(kind: "mirror" | "same-index", docket: DocketResponse): string {
  return `docket-callout-dismissed:${kind}:${calloutKey(docket)}`;
}
