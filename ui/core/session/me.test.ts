import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { meRecord, storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { loadMe, resetMe } from "./me";
import { readSession, saveSession } from "./sessionStore";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function countingMe(reply: () => Response) {
  const counter = { calls: 0 };
  server.use(
    http.get("*/api/auth/me", () => {
      counter.calls += 1;
      return reply();
    }),
  );
  return counter;
}

describe("loadMe", () => {
  it("shares one request between callers", async () => {
    const counter = countingMe(() => HttpResponse.json(meRecord({ id: 42 as unknown as string })));
    const [a, b] = await Promise.all([loadMe(), loadMe()]);
    await loadMe();
    expect(counter.calls).toBe(1);
    expect(a).toBe(b);
    expect(a.id).toBe("42");
  });

  it("forgets a failure so the next caller asks again", async () => {
    let fail = true;
    const counter = countingMe(() =>
      fail ? HttpResponse.json({}, { status: 500 }) : HttpResponse.json(meRecord()),
    );
    await expect(loadMe()).rejects.toMatchObject({ message: "Auth me error: 500", status: 500 });
    fail = false;
    await expect(loadMe()).resolves.toMatchObject({ role: "attorney" });
    expect(counter.calls).toBe(2);
  });

  it("asks again after resetMe", async () => {
    const counter = countingMe(() => HttpResponse.json(meRecord()));
    await loadMe();
    resetMe();
    await loadMe();
    expect(counter.calls).toBe(2);
  });

  it.each([
    ["paralegal", null],
    ["ADMIN", null],
    ["cfo", "cfo"],
  ])("reads role %j as %j", async (role, expected) => {
    countingMe(() => HttpResponse.json(meRecord({ role })));
    await expect(loadMe()).resolves.toMatchObject({ role: expected });
  });

  it.each([
    [401, false],
    [403, true],
    [500, true],
  ])("a %s answer keeps the stored session: %s", async (status, kept) => {
    resetMe();
    saveSession(storedSession());
    countingMe(() => HttpResponse.json({ detail: "x" }, { status }));
    await expect(loadMe()).rejects.toMatchObject({ status });
    expect(readSession() !== null).toBe(kept);
    resetMe();
  });
});
