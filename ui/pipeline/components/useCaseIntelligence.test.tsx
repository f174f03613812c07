import { QueryClientProvider, useQuery } from "@tanstack/react-query";
import { act, renderHook } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import type { ReactNode } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { caseDetailQuery } from "@/core/cases/caseDetailQuery";
import { testQueryClient } from "@/test/queryClient";
import { server } from "@/test/server";
import type { CaseStatus } from "../api/caseIntelligence";
import { useCaseIntelligence } from "./useCaseIntelligence";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
afterEach(() => {
  server.resetHandlers();
  vi.useRealTimers();
});
afterAll(() => server.close());

let statuses: CaseStatus[];
let statusUrls: string[];
let caseReads: number;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  statusUrls = [];
  caseReads = 0;
  server.use(
    http.get("*/api/pipeline/case/12/status", ({ request }) => {
      statusUrls.push(new URL(request.url).search);
      return HttpResponse.json(statuses.length > 1 ? statuses.shift() : statuses[0]);
    }),
    http.get("*/api/cases/12", () => {
      caseReads += 1;
      return HttpResponse.json({ id: 12 });
    }),
    http.get("*/api/cases/12/new-since-briefing", () => HttpResponse.json({ has_briefing: true })),
    http.post("*/api/telemetry/perf", () => new HttpResponse(null, { status: 202 })),
  );
});

function setup() {
  const client = testQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return renderHook(
    () => {
      useQuery(caseDetailQuery(12));
      return useCaseIntelligence(12);
    },
    { wrapper },
  );
}

const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe("briefing regeneration", () => {
  it("stops at the first poll when the new briefing is there and reloads the case", async () => {
    server.use(
      http.post("*/api/pipeline/case/12/brief", () => HttpResponse.json({ status: "started" })),
    );
    statuses = [{ has_briefing: true, briefing_job: { status: "completed" } }];
    const { result } = setup();
    await flush();
    const readsBefore = caseReads;
    act(() => result.current.regenerateBriefing());
    expect(result.current.generating).toBe(true);
    expect(result.current.busy).toBe(true);
    await wait(5_999);
    expect(statusUrls).toHaveLength(0);
    await wait(1);
    await flush();
    expect(statusUrls).toHaveLength(1);
    expect(result.current.generating).toBe(false);
    expect(caseReads).toBe(readsBefore + 1);
    await wait(30_000);
    expect(statusUrls).toHaveLength(1);
  });

  it.each<[string, () => void, CaseStatus[], number, string]>([
    [
      "a refused request shows its detail at once",
      () =>
        server.use(
          http.post("*/api/pipeline/case/12/brief", () =>
            HttpResponse.json(
              { detail: "A briefing is already being generated for this case" },
              { status: 409 },
            ),
          ),
        ),
      [{ has_briefing: false }],
      0,
      "A briefing is already being generated for this case",
    ],
    [
      "a failed briefing job ends the wait with its error",
      () => server.use(http.post("*/api/pipeline/case/12/brief", () => HttpResponse.json({}))),
      [
        { has_briefing: false, briefing_job: { status: "running" } },
        {
          has_briefing: false,
          briefing_job: { status: "failed", error: "No extracted text to brief from" },
        },
      ],
      12_000,
      "No extracted text to brief from",
    ],
  ])("%s", async (_name, brief, answers, after, message) => {
    brief();
    statuses = answers;
    const { result } = setup();
    await flush();
    act(() => result.current.regenerateBriefing());
    await flush();
    await wait(after);
    await flush();
    expect(result.current.generating).toBe(false);
    expect(result.current.briefingError).toBe(message);
    const polls = statusUrls.length;
    await wait(60_000);
    expect(statusUrls).toHaveLength(polls);
  });
});

describe("intelligence update", () => {
  it("finishes as soon as a poll reaches the capped target", async () => {
    server.use(
      http.post("*/api/pipeline/case/12/extract", () =>
        HttpResponse.json({ status: "started", workflow_id: "extract/12 a", pending_docs: 10 }),
      ),
    );
    statuses = [
      { extracted_docs: 40, total_docs: 45 },
      { extracted_docs: 44, extractable_docs: 45, pending_docs: 1 },
      { extracted_docs: 45, extractable_docs: 45, pending_docs: 0 },
    ];
    const { result } = setup();
    await flush();
    act(() => result.current.startUpdate());
    await flush();
    expect(result.current.updateStatus).toEqual({ kind: "processing", count: 10 });
    expect(result.current.extracting).toBe(true);
    await wait(6_000);
    expect(result.current.updateStatus).toEqual({
      kind: "progress",
      extracted: 44,
      extractable: 45,
      remaining: 1,
    });
    await wait(6_000);
    expect(result.current.updateStatus).toEqual({ kind: "done", count: 5 });
    expect(result.current.extracting).toBe(false);
    expect(statusUrls).toEqual([
      "",
      "?workflow_id=extract%2F12%20a",
      "?workflow_id=extract%2F12%20a",
    ]);
    act(() => result.current.pressUpdate());
    expect(result.current.updateStatus).toEqual({ kind: "none" });
  });

  it("stops following when the page leaves the case", async () => {
    server.use(
      http.post("*/api/pipeline/case/12/extract", () =>
        HttpResponse.json({ status: "started", workflow_id: "wf", pending_docs: 3 }),
      ),
    );
    statuses = [{ extracted_docs: 0, workflow_status: { status: "running" } }];
    const { result, unmount } = setup();
    await flush();
    act(() => result.current.startUpdate());
    await flush();
    await wait(6_000);
    const polls = statusUrls.length;
    unmount();
    await wait(60_000);
    expect(statusUrls).toHaveLength(polls);
  });
});
