/** The matter pulse: a case's snapshot state, projection freshness and recent changes. */

export interface PulseSnapshot {
  available?: boolean | null;
  has_snapshot?: boolean | null;
  id?: number | string | null;
  version?: number | string | null;
  created_at?: string | null;
  stale_at?: string | null;
  stale_reason?: string | null;
  is_stale?: boolean | null;
}

export interface PulseProjection {
  projection?: string | null;
  rows?: number | null;
  last_built_at?: string | null;
  latest_assertion_at?: string | null;
  stale?: boolean | null;
}

export interface PulseChange {
  kind?: string | null;
  at?: string | null;
  document_id?: number | null;
  snapshot_id?: number | string | null;
  label?: string | null;
}

export interface PulseDocument {
  id?: number | null;
  filename?: string | null;
  document_type?: string | null;
  created_at?: string | null;
}

export interface CasePulse {
  case_id: number;
  snapshot?: PulseSnapshot | null;
  projection_freshness?: PulseProjection[] | null;
  recent_changes?: PulseChange[] | null;
  recent_documents?: PulseDocument[] | null;
}

export const PULSE_NOT_BOUND = "Case pulse is not bound to this case.";

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);

/** The pulse when `body` is one and its `case_id` is the number `caseId`; else null. */
export function boundPulse(body: unknown, caseId: number): CasePulse | null {
  return isObject(body) && typeof body.case_id === "number" && body.case_id === caseId
    ? (body as unknown as CasePulse)
    : null;
}

const orNull = (v: unknown) => (v === undefined ? null : v);
const listOf = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);
const sortedTexts = <T>(items: T[], row: (item: T) => unknown[]) =>
  items.map((item) => JSON.stringify(row(item))).sort();

/**
 * What a pulse says, as text: equal for equal content whatever the order of its lists, so that a
 * pulse seen again costs no reload. Null for anything that is not a pulse object.
 */
export function pulseFingerprint(pulse: unknown): string | null {
  if (!isObject(pulse)) return null;
  const snapshot = isObject(pulse.snapshot) ? (pulse.snapshot as PulseSnapshot) : {};
  return JSON.stringify({
    changes: sortedTexts(listOf<PulseChange>(pulse.recent_changes), (c) =>
      [c?.kind, c?.at, c?.document_id, c?.snapshot_id, c?.label].map(orNull),
    ),
    documents: sortedTexts(listOf<PulseDocument>(pulse.recent_documents), (d) =>
      [d?.id, d?.filename, d?.document_type, d?.created_at].map(orNull),
    ),
    snapshot: [
      ...[
        snapshot.available,
        snapshot.has_snapshot,
        snapshot.id,
        snapshot.version,
        snapshot.created_at,
        snapshot.stale_at,
        snapshot.stale_reason,
      ].map(orNull),
      Boolean(snapshot.is_stale),
    ],
    projections: sortedTexts(listOf<PulseProjection>(pulse.projection_freshness), (p) => [
      ...[p?.projection, p?.rows, p?.last_built_at, p?.latest_assertion_at].map(orNull),
      Boolean(p?.stale),
    ]),
  });
}
