import { pulseFingerprint, type CasePulse } from "./pulse";

/** Tells the views that derive from case material that it changed. */
export interface RefreshSignal {
  caseId: number;
  /** The fingerprint of the pulse that changed. */
  cursor: string;
  /** Advances with every pulse seen, so that a failed reload is retried. */
  tick: number;
}

export const signalKey = (signal: RefreshSignal): string => `${signal.caseId}:${signal.cursor}`;

/** What the case refresh watcher remembers between pulses. */
export interface WatcherState {
  caseId: number | null;
  fingerprint: string | null;
  signal: RefreshSignal | null;
}

export const NO_WATCH: WatcherState = { caseId: null, fingerprint: null, signal: null };

/**
 * The watcher after one more pulse. The first pulse of a case is the baseline and signals
 * nothing; a changed fingerprint is a new signal; the same fingerprint only advances the tick.
 */
export function watcherStep(previous: WatcherState, pulse: CasePulse): WatcherState {
  const fingerprint = pulseFingerprint(pulse);
  if (fingerprint === null) return previous;
  const caseId = pulse.case_id;
  if (previous.caseId === null || previous.caseId !== caseId) {
    return { caseId, fingerprint, signal: null };
  }
  if (fingerprint !== previous.fingerprint) {
    return {
      caseId,
      fingerprint,
      signal: { caseId, cursor: fingerprint, tick: (previous.signal?.tick ?? 0) + 1 },
    };
  }
  if (previous.signal && previous.signal.caseId === caseId) {
    return { ...previous, signal: { ...previous.signal, tick: previous.signal.tick + 1 } };
  }
  return previous;
}

/** One consuming view's acknowledgement of the signal. */
export interface AckState {
  /** The key of the last signal the view reloaded for (or first loaded after). */
  acknowledged: string | null;
  /** The key of the reload in flight. */
  inFlight: string | null;
}

export const NO_ACK: AckState = { acknowledged: null, inFlight: null };

/** The key a view must reload for now, or null: only its own case, only once its data is in. */
export function keyToReload(
  state: AckState,
  signal: RefreshSignal | null,
  caseId: number | null,
  loaded: boolean,
): string | null {
  if (!signal || caseId === null || signal.caseId !== caseId || !loaded) return null;
  const key = signalKey(signal);
  return key === state.acknowledged || key === state.inFlight ? null : key;
}

/** The state once the reload for `key` ended; only a success while still in flight acknowledges. */
export function reloadEnded(state: AckState, key: string, ok: boolean): AckState {
  if (state.inFlight !== key) return state;
  return { acknowledged: ok ? key : state.acknowledged, inFlight: null };
}
