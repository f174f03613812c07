import { toPositiveId } from "@/core/cases/positiveId";

export interface FactLocator {
  page_number?: number | null;
  char_start?: number | null;
  char_end?: number | null;
  citation_text?: string | null;
  source_artifact_id?: string | number | null;
  rendition?: string | null;
  segment_index?: number | null;
  region?: unknown;
}

export interface SnapshotFact {
  document_id?: number | string | null;
  verbatim_quote?: string | null;
  subject?: string | null;
  predicate?: string | null;
  object_text?: string | null;
  review_state?: string | null;
  locator?: FactLocator | null;
}

export interface OfficialSourceBinding {
  official_source_status?: string | null;
  official_reporter_citation?: string | null;
  official_source_uri?: string | null;
  official_source_gap?: {
    code?: string | null;
    checked_at?: string | null;
    catalog_uri?: string | null;
  } | null;
}

export interface SnapshotAuthority {
  caption?: string | null;
  citation?: string | null;
  official_source_binding?: OfficialSourceBinding | null;
}

export interface SnapshotEdge {
  edge_id?: string | null;
  proposition?: string | null;
  fact_ref?: string | null;
  direction?: string | null;
  confidence?: number | null;
  authority_refs?: string[] | null;
  rationale?:
    | string
    | { method?: string | null; matched_tokens?: string[] | null; lexical_score?: number | null }
    | null;
}

export interface ApplicationSnapshot {
  id?: number | string | null;
  case_id?: unknown;
  application_payload?: { case_id?: unknown } | null;
  snapshot_version?: number | string | null;
  snapshot_digest?: string | null;
  created_at?: string | null;
  review_state?: string | null;
  stale_at?: string | null;
  stale_reason?: string | null;
  superseded_by_id?: number | string | null;
  memo_projection?: {
    conclusion?: { statement?: string | null } | null;
    applications?: SnapshotEdge[] | null;
    counterapplications?: SnapshotEdge[] | null;
    unresolved?: {
      included_edges?: SnapshotEdge[] | null;
      review_exclusions?: { edge_id?: string | null; decision?: string | null }[] | null;
      authority_gaps?: unknown[] | null;
    } | null;
    conflicts?: unknown[] | null;
    missing_facts?: unknown[] | null;
    law?: { authority_refs?: string[] | null; current_law_status?: string | null } | null;
    source_receipt?: {
      scope_digest?: string | null;
      corpus_root?: string | null;
      corpus_version?: string | null;
      record_manifest_digest?: string | null;
    } | null;
  } | null;
  source_index?: {
    facts?: Record<string, SnapshotFact> | null;
    authorities?: Record<string, SnapshotAuthority> | null;
  } | null;
  citation_validation?: {
    valid?: boolean | null;
    validated_edge_count?: number | null;
    validated_fact_ref_count?: number | null;
    validated_authority_ref_count?: number | null;
    errors?: unknown[] | null;
  } | null;
}

/** What the snapshot read gives the panel. */
export type SnapshotView =
  | { kind: "unavailable" }
  | { kind: "unverified" }
  | { kind: "ready"; current: ApplicationSnapshot | null };

/** A snapshot binds to the case when its own and its payload's `case_id` are the case's id text. */
export function snapshotBinds(snapshot: ApplicationSnapshot, caseId: number): boolean {
  const own = snapshot?.case_id;
  const payload = snapshot?.application_payload?.case_id;
  return (
    typeof own === "string" &&
    typeof payload === "string" &&
    toPositiveId(own) === caseId &&
    toPositiveId(payload) === caseId
  );
}

/** The list read for `caseId`: refused whole when one snapshot is unbound; else its current one. */
export function snapshotView(list: unknown, caseId: number): SnapshotView {
  const snapshots = Array.isArray(list) ? (list as ApplicationSnapshot[]) : [];
  if (snapshots.some((s) => !snapshotBinds(s, caseId))) return { kind: "unverified" };
  const current =
    snapshots.find((s) => s.superseded_by_id === undefined || s.superseded_by_id === null) ?? null;
  return { kind: "ready", current };
}

export type Tone = "good" | "warn" | "bad";

const REVIEW_STATES: Record<string, { label: string; tone: Tone }> = {
  approved: { label: "Approved", tone: "good" },
  unreviewed: { label: "Unreviewed", tone: "warn" },
  needs_revision: { label: "Needs revision", tone: "warn" },
  rejected: { label: "Rejected", tone: "bad" },
  approval_expired_or_stale: { label: "Approval expired/stale", tone: "warn" },
  live_projection_unavailable: { label: "Live projection unavailable", tone: "warn" },
};

export function reviewStateOf(state: unknown): { key: string; label: string; tone: Tone } {
  const key = typeof state === "string" && state in REVIEW_STATES ? state : "unreviewed";
  return { key, ...REVIEW_STATES[key] };
}

/** "Stale", "Freshness unverified" or "Current", with its tone. */
export function freshnessOf(snapshot: ApplicationSnapshot): { label: string; tone: Tone } {
  if (snapshot.stale_at) return { label: "Stale", tone: "warn" };
  const review = reviewStateOf(snapshot.review_state).key;
  if (review === "live_projection_unavailable" || review === "unreviewed") {
    return { label: "Freshness unverified", tone: "warn" };
  }
  return { label: "Current", tone: "good" };
}

const orNull = <T>(v: T | undefined | null): T | null => (v === undefined ? null : v);

/** The viewer's evidence citation for a sealed fact. */
export function factCitation(fact: SnapshotFact) {
  const loc = fact.locator ?? {};
  const quote = orNull(fact.verbatim_quote);
  return {
    document_id: toPositiveId(fact.document_id),
    quote,
    passage: quote,
    snippet: quote,
    page: orNull(loc.page_number),
    citation_text: orNull(loc.citation_text),
    source_locator: {
      page_start: orNull(loc.page_number),
      char_start: orNull(loc.char_start),
      char_end: orNull(loc.char_end),
      citation_text: orNull(loc.citation_text),
      source_artifact_id: orNull(loc.source_artifact_id),
      rendition: orNull(loc.rendition),
      segment_index: orNull(loc.segment_index),
      region: orNull(loc.region),
    },
  };
}

/** The source button's text: "Doc #<id>", then " p.<page>" and " · chars <start>–<end>" when known. */
export function factSourceLabel(fact: SnapshotFact): string | null {
  const id = toPositiveId(fact.document_id);
  if (id === null) return null;
  const loc = fact.locator ?? {};
  let text = `Doc #${id}`;
  if (typeof loc.page_number === "number") text += ` p.${loc.page_number}`;
  if (typeof loc.char_start === "number" && typeof loc.char_end === "number") {
    text += ` · chars ${loc.char_start}–${loc.char_end}`;
  }
  return text;
}

/** An authority reference as cited: the official reporter citation, else the citation, else the key. */
export function authorityCite(ref: string, authority: SnapshotAuthority | undefined): string {
  return (
    authority?.official_source_binding?.official_reporter_citation || authority?.citation || ref
  );
}

/** The rationale line of an edge, or null without one. */
export function rationaleText(rationale: SnapshotEdge["rationale"]): string | null {
  if (typeof rationale === "string") return `Attorney rationale: ${rationale}`;
  if (!rationale || typeof rationale !== "object") return null;
  let text = `Retrieval candidate (${rationale.method || "unknown method"}`;
  const tokens = Array.isArray(rationale.matched_tokens) ? rationale.matched_tokens : [];
  if (tokens.length > 0) text += `; matched: ${tokens.join(", ")}`;
  if (typeof rationale.lexical_score === "number") {
    text += `; lexical ${rationale.lexical_score.toFixed(3)}`;
  }
  return `${text}) — not an attorney explanation.`;
}

/** A text item unchanged, else the first named member present, else its JSON text. */
export function itemText(item: unknown, ...members: string[]): string {
  if (typeof item === "string") return item;
  if (item && typeof item === "object") {
    for (const m of members) {
      const v = (item as Record<string, unknown>)[m];
      if (v !== undefined && v !== null && v !== "") return String(v);
    }
  }
  return JSON.stringify(item);
}

export function currentLawLine(status: unknown): string {
  if (status === "requires_attorney_official_source_receipt") {
    return "Current-law status: attorney official-source receipt required.";
  }
  if (typeof status === "string" && status !== "") {
    return `Current-law status: ${status.replace(/_/g, " ")}.`;
  }
  return "Current-law status: unavailable in this snapshot — treat as unverified.";
}

/** The review decisions an attorney may record on a snapshot, in button order. */
export const REVIEW_DECISIONS = [
  { state: "approved", label: "Approve" },
  { state: "needs_revision", label: "Needs revision" },
  { state: "rejected", label: "Reject" },
] as const;

export type ReviewDecision = (typeof REVIEW_DECISIONS)[number]["state"];
