import { describe, expect, it } from "vitest";
import { boundPulse, pulseFingerprint, type CasePulse } from "./pulse";
import {
  NO_ACK,
  NO_WATCH,
  keyToReload,
  reloadEnded,
  signalKey,
  watcherStep,
  type AckState,
  type RefreshSignal,
} from "./signal";

const pulse = (over: Partial<CasePulse> = {}): CasePulse => ({
  case_id: 12,
  snapshot: { available: true, has_snapshot: true, id: 3, version: 2, is_stale: false },
  projection_freshness: [
    {
      projection: "deposition_intelligence",
      rows: 4,
      last_built_at: "2026-03-01T10:00:00Z",
      stale: false,
    },
    { projection: "medical_timeline", rows: 0 },
  ],
  recent_changes: [
    { kind: "document_added", at: "2026-03-02T09:00:00Z", document_id: 41, label: "Deposition" },
    { kind: "snapshot_stale", at: "2026-03-03T09:00:00Z", snapshot_id: 3, label: "v2" },
  ],
  recent_documents: [
    { id: 41, filename: "depo.pdf", document_type: "deposition", created_at: "2026-03-02" },
  ],
  ...over,
});

describe("pulseFingerprint", () => {
  const base = pulseFingerprint(pulse());
  it.each<[string, unknown, boolean]>([
    ["the same pulse", pulse(), true],
    [
      "its changes in another order",
      pulse({ recent_changes: [...(pulse().recent_changes ?? [])].reverse() }),
      true,
    ],
    [
      "its projections in another order",
      pulse({ projection_freshness: [...(pulse().projection_freshness ?? [])].reverse() }),
      true,
    ],
    [
      "a missing is_stale read as false",
      pulse({ snapshot: { available: true, has_snapshot: true, id: 3, version: 2 } }),
      true,
    ],
    [
      "a new change",
      pulse({
        recent_changes: [
          ...(pulse().recent_changes ?? []),
          { kind: "classification_promoted", at: "2026-03-04" },
        ],
      }),
      false,
    ],
    [
      "a stale snapshot",
      pulse({
        snapshot: { available: true, has_snapshot: true, id: 3, version: 2, is_stale: true },
      }),
      false,
    ],
    [
      "a rebuilt projection",
      pulse({
        projection_freshness: [
          { projection: "deposition_intelligence", rows: 5, stale: false },
          { projection: "medical_timeline", rows: 0 },
        ],
      }),
      false,
    ],
    [
      "a renamed recent document",
      pulse({
        recent_documents: [
          {
            id: 41,
            filename: "depo-v2.pdf",
            document_type: "deposition",
            created_at: "2026-03-02",
          },
        ],
      }),
      false,
    ],
  ])("%s: same fingerprint %s", (_name, other, same) => {
    expect(pulseFingerprint(other) === base).toBe(same);
  });

  it("treats missing lists and snapshot as empty, and refuses non-objects", () => {
    expect(pulseFingerprint({ case_id: 1 })).toBe(
      '{"changes":[],"documents":[],"snapshot":[null,null,null,null,null,null,null,false],"projections":[]}',
    );
    expect(pulseFingerprint(null)).toBeNull();
    expect(pulseFingerprint([pulse()])).toBeNull();
  });

  it.each<[unknown, boolean]>([
    [{ case_id: 12 }, true],
    [{ case_id: "12" }, false],
    [{ case_id: 13 }, false],
    [null, false],
  ])("binds %j to case 12: %s", (body, bound) => {
    expect(boundPulse(body, 12) !== null).toBe(bound);
  });
});

describe("watcherStep", () => {
  const changed = pulse({
    recent_changes: [{ kind: "document_added", at: "2026-03-05", document_id: 50 }],
  });
  it("signals each change once and only advances the tick for a pulse seen again", () => {
    const first = watcherStep(NO_WATCH, pulse());
    expect(first.signal).toBeNull();
    const same = watcherStep(first, pulse());
    expect(same.signal).toBeNull();
    const change = watcherStep(same, changed);
    expect(change.signal).toEqual({ caseId: 12, cursor: pulseFingerprint(changed), tick: 1 });
    const again = watcherStep(change, changed);
    expect(again.signal).toEqual({ ...change.signal, tick: 2 });
    const back = watcherStep(again, pulse());
    expect(back.signal).toEqual({ caseId: 12, cursor: pulseFingerprint(pulse()), tick: 3 });
  });

  it("clears the signal when the case changes; the new case's first pulse signals nothing", () => {
    const change = watcherStep(watcherStep(NO_WATCH, pulse()), changed);
    const other = watcherStep(change, pulse({ case_id: 13 }));
    expect(other).toMatchObject({ caseId: 13, signal: null });
  });
});

describe("acknowledgement", () => {
  const signal = (cursor: string, tick = 1, caseId = 12): RefreshSignal => ({
    caseId,
    cursor,
    tick,
  });
  const k = (cursor: string) => signalKey(signal(cursor));
  it.each<[string, AckState, RefreshSignal | null, number, boolean, string | null]>([
    ["a new change reloads", NO_ACK, signal("a"), 12, true, k("a")],
    ["no signal, no reload", NO_ACK, null, 12, true, null],
    ["another case's signal is ignored", NO_ACK, signal("a", 1, 13), 12, true, null],
    ["a view without its data waits", NO_ACK, signal("a"), 12, false, null],
    [
      "an acknowledged key never reloads",
      { acknowledged: k("a"), inFlight: null },
      signal("a", 5),
      12,
      true,
      null,
    ],
    [
      "a key in flight is not started twice",
      { acknowledged: null, inFlight: k("a") },
      signal("a", 2),
      12,
      true,
      null,
    ],
    [
      "a failed key is retried at the next tick",
      { acknowledged: null, inFlight: null },
      signal("a", 2),
      12,
      true,
      k("a"),
    ],
    [
      "a newer change reloads while an older is acknowledged",
      { acknowledged: k("a"), inFlight: null },
      signal("b", 3),
      12,
      true,
      k("b"),
    ],
  ])("%s", (_name, state, s, caseId, loaded, expected) => {
    expect(keyToReload(state, s, caseId, loaded)).toBe(expected);
  });

  it.each<[string, AckState, boolean, AckState]>([
    [
      "a success acknowledges",
      { acknowledged: null, inFlight: "12:a" },
      true,
      { acknowledged: "12:a", inFlight: null },
    ],
    [
      "a failure only clears the flight",
      { acknowledged: "12:z", inFlight: "12:a" },
      false,
      { acknowledged: "12:z", inFlight: null },
    ],
    [
      "a superseded reload changes nothing",
      { acknowledged: null, inFlight: "12:b" },
      true,
      { acknowledged: null, inFlight: "12:b" },
    ],
  ])("%s", (_name, state, ok, expected) => {
    expect(reloadEnded(state, "12:a", ok)).toEqual(expected);
  });
});
