import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { ApiError } from "../api/ApiError";
import { saveSession } from "../session/sessionStore";
import { caseDetailQuery, fetchCaseDetail, retryCaseDetail } from "./caseDetailQuery";
import { queryKeys } from "../queryKeys";

const events: Array<{ name: string; metadata: Record<string, unknown> }> = [];

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
afterEach(() => {
  server.resetHandlers();
  events.length = 0;
});
afterAll(() => server.close());

function telemetry() {
  return http.post("*/api/telemetry/perf", async ({ request }) => {
    const body = (await request.json()) as { events: typeof events };
    events.push(...body.events);
    return new HttpResponse(null, { status: 202 });
  });
}

describe("fetchCaseDetail", () => {
  it("returns the record", async () => {
    server.use(
      http.get("*/api/cases/12", () => HttpResponse.json({ id: 12, documents: [{ id: 1 }] })),
    );
    await expect(fetchCaseDetail(12)).resolves.toEqual({ id: 12, documents: [{ id: 1 }] });
  });

  it("fails with the status text, not the body's detail, and reports the failure at once", async () => {
    saveSession(storedSession());
    server.use(
      telemetry(),
      http.get("*/api/cases/12", () =>
        HttpResponse.json({ detail: "Not visible" }, { status: 403 }),
      ),
    );
    const error = await fetchCaseDetail(12).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ message: "Case API error: 403", status: 403 });
    await vi.waitFor(() =>
      expect(events).toContainEqual(
        expect.objectContaining({
          name: "case.detail",
          metadata: { case_id: 12, document_count: null, status: 403 },
        }),
      ),
    );
  });
});

describe("caseDetailQuery", () => {
  it("keys the record by the id as text and stays idle without an id", () => {
    expect(caseDetailQuery(7).queryKey).toEqual(queryKeys.case("7"));
    expect(caseDetailQuery("7").queryKey).toEqual(queryKeys.case("7"));
    expect(caseDetailQuery(7).staleTime).toBe(30_000);
    expect(caseDetailQuery(7).enabled).toBe(true);
    expect(caseDetailQuery(undefined).enabled).toBe(false);
  });

  it.each([
    [0, new ApiError("Case API error: 404", 404), false],
    [0, new ApiError("Case API error: 403", 403), false],
    [0, new ApiError("Case API error: 499", 499), false],
    [0, new ApiError("Case API error: 500", 500), true],
    [1, new ApiError("Case API error: 503", 503), true],
    [2, new ApiError("Case API error: 503", 503), false],
    [0, new TypeError("Failed to fetch"), true],
    [1, new TypeError("Failed to fetch"), true],
    [2, new TypeError("Failed to fetch"), false],
  ])("after %i failures, %s is retried: %s", (count, error, retried) => {
    expect(retryCaseDetail(count, error)).toBe(retried);
  });
});
