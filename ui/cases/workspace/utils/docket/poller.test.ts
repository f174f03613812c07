import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AdaptivePollHealth } from "@/core/poll/adaptivePoll";
import { AdaptivePoller } from "./poller";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** A poller whose reads answer from `outcomes` in turn (true succeeds), timing each read. */
function rig(outcomes: boolean[], base = 3500) {
  const readsAt: number[] = [];
  const health: AdaptivePollHealth[] = [];
  const t0 = Date.now();
  let i = 0;
  const poller = new AdaptivePoller({
    read: () => {
      readsAt.push(Date.now() - t0);
      const ok = outcomes[i++] ?? true;
      return ok ? Promise.resolve() : Promise.reject(new Error("down"));
    },
    baseMs: () => base,
    firstDelayMs: 1000,
    onState: (s) => health.push(s.health),
  });
  return { poller, readsAt, health };
}

describe("AdaptivePoller", () => {
  it("reads 1 s after starting, then every base while reads succeed", async () => {
    const { poller, readsAt } = rig([true, true, true], 5000);
    poller.start();
    await vi.advanceTimersByTimeAsync(11_000);
    expect(readsAt).toEqual([1000, 6000, 11_000]);
  });

  it("waits longer after each failure, reconnects at three and halts at six", async () => {
    const { poller, readsAt, health } = rig([false, false, false, false, false, false]);
    poller.start();
    await vi.advanceTimersByTimeAsync(300_000);
    // 1000, then 3500 × 2, × 3, × 4, × 5, × 6 capped at 30 s; nothing after the sixth.
    expect(readsAt).toEqual([1000, 8000, 18_500, 32_500, 50_000, 71_000]);
    expect(health).toEqual(["ok", "ok", "reconnecting", "reconnecting", "reconnecting", "halted"]);
    poller.start();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(readsAt).toHaveLength(6);
  });

  it("a success in between resets the wait and the health", async () => {
    const { poller, readsAt, health } = rig([false, false, false, true, false]);
    poller.start();
    await vi.advanceTimersByTimeAsync(40_000);
    expect(readsAt.slice(0, 5)).toEqual([1000, 8000, 18_500, 32_500, 36_000]);
    expect(health.slice(0, 5)).toEqual(["ok", "ok", "reconnecting", "ok", "ok"]);
  });

  it("a restart after halting starts healthy and reads 1 s later", async () => {
    const { poller, readsAt, health } = rig([false, false, false, false, false, false, true]);
    poller.start();
    await vi.advanceTimersByTimeAsync(300_000);
    expect(health.at(-1)).toBe("halted");
    poller.restart(true);
    expect(health.at(-1)).toBe("ok");
    await vi.advanceTimersByTimeAsync(1000);
    expect(readsAt).toHaveLength(7);
    expect(readsAt[6]).toBe(301_000);
  });

  it("a restart while inactive only resets; a read settling after a stop changes nothing", async () => {
    let settle: (() => void) | null = null;
    const states: string[] = [];
    const poller = new AdaptivePoller({
      read: () => new Promise<void>((resolve) => (settle = resolve)),
      baseMs: () => 3500,
      firstDelayMs: 1000,
      onState: (s) => states.push(s.health),
    });
    poller.start();
    await vi.advanceTimersByTimeAsync(1000);
    poller.stop();
    settle!();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(states).toEqual([]);
    poller.restart(false);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(states).toEqual(["ok"]);
  });
});
