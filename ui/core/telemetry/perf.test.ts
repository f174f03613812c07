import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { clearSession, saveSession } from "../session/sessionStore";
import { recordPerf, recordRequestPerf, sanitiseMetadata } from "./perf";

let clock = 0;
const posted: unknown[] = [];
let postedInit: { keepalive?: boolean; credentials?: string }[] = [];

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  clock = 10_000;
  posted.length = 0;
  postedInit = [];
  vi.spyOn(performance, "now").mockImplementation(() => clock);
  server.use(
    http.post("*/api/telemetry/perf", async ({ request }) => {
      posted.push(await request.json());
      postedInit.push({ keepalive: request.keepalive, credentials: request.credentials });
      return new HttpResponse(null, { status: 202 });
    }),
  );
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

/** Runs `recordPerf` for an operation that took `ms` on the mocked clock. */
function after(
  ms: number,
  ...args: Parameters<typeof recordPerf> extends [unknown, unknown, ...infer R] ? R : never
) {
  const start = clock;
  clock += ms;
  return recordPerf("cases.list", start, ...args);
}

describe("sanitiseMetadata", () => {
  it("keeps the first 24 defined entries in insertion order", () => {
    const input: Record<string, unknown> = { skipped: undefined };
    for (let i = 0; i < 30; i++) input[`k${i}`] = i;
    const out = sanitiseMetadata(input);
    expect(Object.keys(out)).toEqual(Array.from({ length: 24 }, (_, i) => `k${i}`));
  });

  it.each([
    ["a 500-character text", "x".repeat(500), "x".repeat(240)],
    ["a number", 12.5, 12.5],
    ["a boolean", false, false],
    ["null", null, null],
    ["an object", { a: 1 }, "[object Object]"],
    ["an array", [1, 2], "1,2"],
  ])("sends %s as %j", (_name, value, expected) => {
    expect(sanitiseMetadata({ value })).toEqual({ value: expected });
  });

  it("drops undefined values", () => {
    expect(sanitiseMetadata({ a: undefined, b: 1 })).toEqual({ b: 1 });
  });
});

describe("recordPerf", () => {
  it.each([
    ["600 ms with the default threshold", 600, {}, false],
    ["750 ms with the default threshold", 750, {}, true],
    ["600 ms with always", 600, { always: true }, true],
    ["400 ms under a 500 ms threshold", 400, { thresholdMs: 500 }, false],
    ["0 ms with a 0 ms threshold", 0, { thresholdMs: 0 }, true],
  ])("%s → sent: %s", async (_name, ms, options, sent) => {
    const event = after(ms, { case_id: 3 }, options);
    expect(event !== null).toBe(sent);
    await vi.waitFor(() => expect(posted).toHaveLength(sent ? 1 : 0));
  });

  it("posts the event with keep-alive and credentials", async () => {
    window.history.replaceState(null, "", "/cases/12?tab=docs");
    const event = after(600, { status: 200 }, { always: true });
    expect(event).toEqual({
      name: "cases.list",
      duration_ms: 600,
      path: "/cases/12?tab=docs",
      metadata: { status: 200 },
    });
    await vi.waitFor(() => expect(posted).toEqual([{ events: [event] }]));
    expect(postedInit).toEqual([{ keepalive: true, credentials: "include" }]);
  });

  it.each([
    ["a start that is not a number", "cases.list", "soon" as unknown as number],
    ["a start that is not finite", "cases.list", Number.NaN],
    ["a missing name", "", 0],
  ])("sends nothing for %s", (_name, name, start) => {
    expect(recordPerf(name, start, {}, { always: true })).toBeNull();
  });

  it("posts nothing before sign-in", async () => {
    clearSession();
    expect(after(900)).not.toBeNull();
    let settled = false;
    setTimeout(() => (settled = true), 50);
    await vi.waitFor(() => expect(settled).toBe(true));
    expect(posted).toEqual([]);
  });

  it("never lets a failed send reach the caller", async () => {
    server.use(http.post("*/api/telemetry/perf", () => HttpResponse.error()));
    expect(() => after(900)).not.toThrow();
  });

  it("clamps a negative duration to 0", () => {
    expect(recordPerf("x", clock + 50, {}, { always: true })?.duration_ms).toBe(0);
  });
});

describe("recordRequestPerf", () => {
  it.each([
    ["a 404 after 20 ms under a 1000 ms threshold", 20, 404, true],
    ["no response after 20 ms", 20, "error" as const, true],
    ["a 200 after 20 ms under a 1000 ms threshold", 20, 200, false],
    ["a 200 after 1200 ms under a 1000 ms threshold", 1200, 200, true],
  ])("%s → sent: %s", (_name, ms, status, sent) => {
    const start = clock;
    clock += ms;
    const event = recordRequestPerf("pipeline.trace", start, status, {}, { thresholdMs: 1000 });
    expect(event !== null).toBe(sent);
    if (event) expect(event.metadata.status).toBe(status);
  });
});
