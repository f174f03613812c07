// One schedule for every poll that follows durable work on the service: the
// wait grows with consecutive failures up to a cap, the health degrades to
// `reconnecting` at the third failure in a row and polling halts at the sixth.
// Each poll keeps its own base interval and its own first-read delay.

export type AdaptivePollHealth = "ok" | "reconnecting" | "halted";

export const ADAPTIVE_POLL_CAP_MS = 30_000;
export const RECONNECTING_AFTER_FAILURES = 3;
export const HALTED_AFTER_FAILURES = 6;

export interface AdaptivePollState {
  failures: number;
  health: AdaptivePollHealth;
}

export const ADAPTIVE_POLL_START: AdaptivePollState = { failures: 0, health: "ok" };

/** Wait before the next read: base × (consecutive failures + 1), capped. */
export function nextPollDelay(baseMs: number, failures: number): number {
  const steps = Math.max(0, Math.floor(failures)) + 1;
  return Math.min(baseMs * steps, ADAPTIVE_POLL_CAP_MS);
}

export function healthForFailures(failures: number): AdaptivePollHealth {
  if (failures >= HALTED_AFTER_FAILURES) return "halted";
  if (failures >= RECONNECTING_AFTER_FAILURES) return "reconnecting";
  return "ok";
}

/** A successful read resets the count and the health. */
export function afterPollSuccess(): AdaptivePollState {
  return ADAPTIVE_POLL_START;
}

/** A failed read adds one; the caller stops polling when the health is `halted`. */
export function afterPollFailure(state: AdaptivePollState): AdaptivePollState {
  const failures = state.failures + 1;
  return { failures, health: healthForFailures(failures) };
}
