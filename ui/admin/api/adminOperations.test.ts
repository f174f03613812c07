import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { server } from "@/test/server";
import { fetchSiloHealth } from "./siloHealth";
import { approveSubmission, listSubmissions, rejectSubmission } from "./submissions";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const operations: [string, "get" | "post", string, () => Promise<unknown>, string][] = [
  ["listSubmissions", "get", "*/api/admin/submissions", listSubmissions, "Submissions queue"],
  [
    "approveSubmission",
    "post",
    "*/api/admin/submissions/5/approve",
    () => approveSubmission({ id: 5 }, null),
    "Approve submission",
  ],
  [
    "rejectSubmission",
    "post",
    "*/api/admin/submissions/5/reject",
    () => rejectSubmission({ id: 5 }, "Missing pages"),
    "Reject submission",
  ],
  ["fetchSiloHealth", "get", "*/api/admin/silos/health", fetchSiloHealth, "Silo health"],
];

describe("admin console operations", () => {
  it.each(operations)(
    "%s fails with the detail, else its label and status",
    async (_name, method, path, call, label) => {
      server.use(
        http[method](path, () => HttpResponse.json({ detail: "Not allowed" }, { status: 403 })),
      );
      await expect(call()).rejects.toMatchObject({ message: "Not allowed", status: 403 });
      server.use(http[method](path, () => new HttpResponse("oops", { status: 500 })));
      await expect(call()).rejects.toMatchObject({ message: `${label} error: 500`, status: 500 });
    },
  );

  it.each([
    [{ checked: 2, healthy: 1, silos: [{ slug: "docket", ok: true }] }, 2, 1, 1],
    [{ checked: 2, healthy: 1, silos: null }, 0, 0, 0],
    [[], 0, 0, 0],
  ])("reads silo health %j", async (body, checked, healthy, silos) => {
    server.use(http.get("*/api/admin/silos/health", () => HttpResponse.json(body)));
    const result = await fetchSiloHealth();
    expect([result.checked, result.healthy, result.silos.length]).toEqual([
      checked,
      healthy,
      silos,
    ]);
  });
});
