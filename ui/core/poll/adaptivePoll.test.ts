import { describe, expect, it } from "vitest";

import {
  ADAPTIVE_POLL_START,
  afterPollFailure,
  afterPollSuccess,
  nextPollDelay,
  type AdaptivePollState,
} from "./adaptivePoll";

describe("adaptive poll schedule", () => {
  it.each([
    [3500, 0, 3500],
    [3500, 1, 7000],
    [5000, 2, 15000],
    [5000, 5, 30000],
    [3500, 20, 30000],
  ])("base %i after %i failures waits %i ms", (base, failures, wait) => {
    expect(nextPollDelay(base, failures)).toBe(wait);
  });

  it("reconnects from the third failure and halts at the sixth; a success resets", () => {
    let state: AdaptivePollState = ADAPTIVE_POLL_START;
    const healths: string[] = [];
    for (let i = 0; i < 6; i += 1) {
      state = afterPollFailure(state);
      healths.push(state.health);
    }
    expect(healths).toEqual(["ok", "ok", "reconnecting", "reconnecting", "reconnecting", "halted"]);
    expect(afterPollSuccess()).toEqual({ failures: 0, health: "ok" });
  });
});
