/** Rules of docket link reconciliation: identity of candidates, stale repair, groups, counts. */

import type { ReconcileCandidate, ReconcileResponse } from "./types";

export const RECONCILE_FRESH_MS = 60_000;

const TIER_LABELS: Record<string, (provider: string) => string> = {
  source_id: (p) => `Exact ${p} document`,
  doc_number: () => "Exact NYSCEF document number",
  mirror: () => "Verified duplicate docket mirror",
  "title+date": () => "Title and filing date agree",
};

export function tierLabel(tier: string | null | undefined, provider = "UniCourt"): string {
  if (!tier) return "";
  return TIER_LABELS[tier]?.(provider) ?? tier;
}

function present(value: unknown): boolean {
  return value !== null && value !== undefined && value !== "";
}

/** The service's key decides when both carry one; otherwise the entry and document pair. */
export function sameCandidate(a: ReconcileCandidate, b: ReconcileCandidate): boolean {
  if (present(a.candidate_key) && present(b.candidate_key)) {
    return a.candidate_key === b.candidate_key;
  }
  return a.docket_entry_id === b.docket_entry_id && a.document_id === b.document_id;
}

function asNumber(value: unknown): number | null {
  if (!present(value)) return null;
  const n = Number(value);
  return Number.isFinite(n) ? n : null;
}

/** A fresh candidate that describes the same filing as a stale one, for the one retry. */
export function matchesRefreshed(stale: ReconcileCandidate, fresh: ReconcileCandidate): boolean {
  if (fresh.document_id !== stale.document_id) return false;
  const a = asNumber(stale.docket_number);
  const b = asNumber(fresh.docket_number);
  if (a !== null && b !== null && a !== b) return false;
  const fields = [
    "unicourt_document_id",
    "source_case_number",
    "docket_filed_date",
    "docket_title",
  ] as const;
  return fields.every(
    (f) => !present(stale[f]) || !present(fresh[f]) || String(stale[f]) === String(fresh[f]),
  );
}

/** A message that says the docket moved under the candidate. */
export function isStaleError(error: unknown): boolean {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return /changed|not found|refresh|no longer/i.test(message);
}

export interface CandidateGroup {
  documentId: number;
  filename: string | null;
  type: string | null;
  date: string | null;
  rows: ReconcileCandidate[];
}

/** By existing document, in order of first appearance. */
export function groupCandidates(candidates: ReconcileCandidate[]): CandidateGroup[] {
  const groups = new Map<number, CandidateGroup>();
  for (const c of candidates) {
    let group = groups.get(c.document_id);
    if (!group) {
      group = {
        documentId: c.document_id,
        filename: c.document_filename ?? null,
        type: c.document_type ?? null,
        date: c.document_date ?? null,
        rows: [],
      };
      groups.set(c.document_id, group);
    }
    group.rows.push(c);
  }
  return [...groups.values()];
}

/** The candidate count of a cached reconcile answer while it is fresh, else unknown. */
export function freshCandidateCount(
  cached: { data: ReconcileResponse | undefined; updatedAt: number } | null,
  now: number,
): number | null {
  if (!cached || cached.data === undefined || cached.updatedAt <= 0) return null;
  if (now - cached.updatedAt >= RECONCILE_FRESH_MS) return null;
  return (cached.data.candidates ?? []).length;
}

/** The fields sent with a link or decline, each null when the candidate lacks it. */
export function candidateBody(candidate: ReconcileCandidate | null): Record<string, unknown> {
  const pick = (v: unknown) => (present(v) ? v : null);
  return {
    candidate_key: pick(candidate?.candidate_key),
    docket_number: pick(candidate?.docket_number),
    source_case_number: pick(candidate?.source_case_number),
    docket_filed_date: pick(candidate?.docket_filed_date),
    docket_title: pick(candidate?.docket_title),
    unicourt_document_id: pick(candidate?.unicourt_document_id),
  };
}

export function plural(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}
