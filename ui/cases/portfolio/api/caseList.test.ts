import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { ApiError } from "@/core/api/ApiError";
import { saveSession } from "@/core/session/sessionStore";
import { caseListQuery, fetchCaseList } from "./caseListQuery";
import { loadAllCasesForAccess } from "./loadAllCasesForAccess";
import { setCasePriority } from "./setCasePriority";
import { queryKeys } from "@/core/queryKeys";

type PerfEvent = { name: string; metadata: Record<string, unknown> };
const events: PerfEvent[] = [];
const requests: string[] = [];

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  server.use(
    http.post("*/api/telemetry/perf", async ({ request }) => {
      events.push(...((await request.json()) as { events: PerfEvent[] }).events);
      return new HttpResponse(null, { status: 202 });
    }),
  );
});
afterEach(() => {
  server.resetHandlers();
  events.length = 0;
  requests.length = 0;
});
afterAll(() => server.close());

function casesAnswer(status: number, body: unknown) {
  server.use(
    http.get("*/api/cases", ({ request }) => {
      const url = new URL(request.url);
      requests.push(url.search);
      return HttpResponse.json(body as never, { status });
    }),
  );
}

describe("fetchCaseList", () => {
  it.each([
    ["{cases: [...]}", { cases: [{ id: 1 }, { id: 2 }] }, [1, 2]],
    ["a bare array", [{ id: 1 }, { id: 2 }], [1, 2]],
    ["{}", {}, []],
    ["cases that is not a list", { cases: { id: 1 } }, []],
  ])("accepts %s", async (_name, body, ids) => {
    casesAnswer(200, body);
    const rows = await fetchCaseList();
    expect(rows.map((r) => r.id)).toEqual(ids);
    expect(requests).toEqual(["?limit=500"]);
  });

  it("sends the filters that are given, under their service names", async () => {
    casesAnswer(200, []);
    await fetchCaseList({ search: "smith & co", county: "Kings", caseStage: "in_suit", limit: 50 });
    expect(requests).toEqual(["?limit=50&search=smith+%26+co&county=Kings&case_stage=in_suit"]);
  });

  it("fails a 503 with the status text, ignoring detail, and reports it at once", async () => {
    casesAnswer(503, { detail: "Database is warming up" });
    const error = await fetchCaseList().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ message: "Cases API error: 503", status: 503 });
    await vi.waitFor(() =>
      expect(events).toContainEqual(
        expect.objectContaining({
          name: "cases.list",
          metadata: {
            status: 503,
            count: 0,
            limit: 500,
            has_search: false,
            county: null,
            case_stage: null,
          },
        }),
      ),
    );
  });
});

describe("caseListQuery", () => {
  it.each([
    [{}, queryKeys.caseList({ limit: 500 })],
    [{ enabled: false }, queryKeys.caseList({ limit: 500 })],
    [{ search: "x", limit: 20 }, queryKeys.caseList({ search: "x", limit: 20 })],
    [
      { county: "Kings", caseStage: "trial" },
      queryKeys.caseList({ county: "Kings", caseStage: "trial", limit: 500 }),
    ],
  ])("options %j use the key %j", (options, key) => {
    expect(caseListQuery(options).queryKey).toEqual(key);
  });

  it("is fresh for 30 seconds", () => {
    expect(caseListQuery().staleTime).toBe(30_000);
  });
});

describe("loadAllCasesForAccess", () => {
  it("asks for skeleton cases too and accepts both shapes", async () => {
    casesAnswer(200, { cases: [{ id: 9 }] });
    await expect(loadAllCasesForAccess()).resolves.toEqual([{ id: 9 }]);
    expect(requests).toEqual(["?limit=500&include_skeleton=true"]);
  });

  it.each([
    [{ detail: "Admins only" }, "Admins only"],
    [{}, "Cases error: 403"],
  ])("reads %j of a refusal as %j", async (body, message) => {
    casesAnswer(403, body);
    await expect(loadAllCasesForAccess()).rejects.toMatchObject({ message, status: 403 });
  });
});

describe("setCasePriority", () => {
  it("patches is_priority and always reports the change", async () => {
    const bodies: unknown[] = [];
    server.use(
      http.patch("*/api/cases/42", async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json({ id: 42, is_priority: true });
      }),
    );
    await expect(setCasePriority(42, true)).resolves.toEqual({ id: 42, is_priority: true });
    expect(bodies).toEqual([{ is_priority: true }]);
    await vi.waitFor(() =>
      expect(events).toContainEqual(
        expect.objectContaining({
          name: "case.priority.update",
          metadata: { case_id: 42, is_priority: true, status: 200 },
        }),
      ),
    );
  });

  it.each([
    [{ detail: "Case is archived" }, "Case is archived"],
    [{}, "Case update error: 409"],
  ])("a refusal with %j fails with %j", async (body, message) => {
    server.use(http.patch("*/api/cases/42", () => HttpResponse.json(body, { status: 409 })));
    await expect(setCasePriority(42, false)).rejects.toMatchObject({ message, status: 409 });
  });
});
