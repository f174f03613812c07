import { afterEach, describe, expect, it, vi } from "vitest";
import { documentTraceQuery } from "./documentTrace";

type Interval = (query: { state: { data?: { status?: string } } }) => number | false;

describe("documentTraceQuery's polling", () => {
  afterEach(() => vi.useRealTimers());

  // Cards added at different moments still read on the same ticks of one clock, so a page of
  // them polls together instead of on fifty timers of their own.
  it.each([
    ["just after a tick", 3_000_250, "processing", 2_750],
    ["just before a tick", 3_002_999, "queued", 1],
    ["on a tick", 3_006_000, "processing", 3_000],
    ["a complete document", 3_000_250, "complete", false],
    ["a failed document", 3_000_250, "failed", false],
  ])("%s", (_name, now, status, expected) => {
    vi.useFakeTimers();
    vi.setSystemTime(now);
    const interval = documentTraceQuery(7, 3_000).refetchInterval as unknown as Interval;
    expect(interval({ state: { data: { status } } })).toBe(expected);
  });
});
